<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs">
<context>
    <name>Pathweave</name>
    <message>
        <source>Oříznutí začátku</source>
        <translation>Start clipping</translation>
    </message>
    <message>
        <source>Plovoucí průmer</source>
        <translation>Moving average</translation>
    </message>
    <message>
        <source>Odstranění blizkých bodů</source>
        <translation>Removal of close points</translation>
    </message>
    <message>
        <source>Odstranění schodů</source>
        <translation>Stair removal</translation>
    </message>
    <message>
        <source>Uložení</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>Vyhlazení</source>
        <translation>Smoothing</translation>
    </message>
    <message>
        <source>Nedostatek paměti pro zjemnění trasy "%1" s krokem %2; trasa nebude zobrazena.</source>
        <translation>Not enough memory to subdivide track "%1" with step %2; the track will not be shown.</translation>
    </message>
    <message>
        <source>Chyba</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Zjemňování</source>
        <translation>Subdivision</translation>
    </message>
    <message>
        <source>Standardní slučování</source>
        <translation>Standard merging</translation>
    </message>
    <message>
        <source>Deformační přiřazování</source>
        <translation>Deformation matching</translation>
    </message>
    <message>
        <source>Křivky jsou pro deformační přiřazování příliš dlouhé: %1 × %2 bodů by potřebovalo %3 MB paměti, povoleno je nejvýše %4 MB. Odpovídající si části nebyly hledány. Zřeďte křivky filtrem (např. Odstranění blizkých bodů).</source>
        <translation>The tracks are too long for deformation matching: %1 × %2 points would need %3 MB of memory, at most %4 MB is allowed. Corresponding parts were not searched for. Thin the tracks out with a filter (for example Removal of close points).</translation>
    </message>
    <message>
        <source>Aktivní filtry pro hledání odpovídajících si částí</source>
        <translation>Active filters for finding corresponding parts</translation>
    </message>
    <message>
        <source>Aktivní filtry pro slučováni</source>
        <translation>Active filters for merging</translation>
    </message>
    <message>
        <source>Chybná konfigurace. Chybí nebo je špatná primární trasa či chybí filtry.</source>
        <translation>Wrong configuration. The primary track is missing or wrong, or filters are missing.</translation>
    </message>
    <message>
        <source>Konfigurace slučovacích bloků</source>
        <translation>Merging block configuration</translation>
    </message>
    <message>
        <source>Záznamy křivek</source>
        <translation>Track recordings</translation>
    </message>
    <message>
        <source>Vytvoření souboru selhalo</source>
        <translation>Creating the file failed</translation>
    </message>
    <message>
        <source>Otevření souboru selhalo</source>
        <translation>Opening the file failed</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Soubor projektu je poškozený nebo neúplný (chyba na bajtu %1). Projekt nebyl načten.</source>
        <translation>The project file is damaged or incomplete (error at byte %1). The project was not loaded.</translation>
    </message>
    <message>
        <source>Soubor projektu obsahuje neznámý filtr „%1“. Projekt nebyl načten.</source>
        <translation>The project file contains an unknown filter “%1”. The project was not loaded.</translation>
    </message>
    <message>
        <source>Soubor projektu obsahuje filtr „%1“ na místě, kde má být %2. Projekt nebyl načten.</source>
        <translation>The project file contains the filter “%1” where %2 belongs. The project was not loaded.</translation>
    </message>
    <message>
        <source>filtr pro úpravu trasy</source>
        <translation>a track processing filter</translation>
    </message>
    <message>
        <source>filtr pro přiřazování</source>
        <translation>a matching filter</translation>
    </message>
    <message>
        <source>filtr pro slučování</source>
        <translation>a merging filter</translation>
    </message>
    <message>
        <source>Pro načtení projektu není dost paměti. Projekt nebyl načten.</source>
        <translation>There is not enough memory to load the project. The project was not loaded.</translation>
    </message>
    <message>
        <source>Zadejte celé číslo.</source>
        <translation>Enter a whole number.</translation>
    </message>
    <message>
        <source>Zadejte celé číslo od %1 do %2.</source>
        <translation>Enter a whole number from %1 to %2.</translation>
    </message>
    <message>
        <source>Zadejte kladné celé číslo.</source>
        <translation>Enter a positive whole number.</translation>
    </message>
    <message>
        <source>Zadejte číslo.</source>
        <translation>Enter a number.</translation>
    </message>
    <message>
        <source>Zadejte číslo od %1 do %2.</source>
        <translation>Enter a number from %1 to %2.</translation>
    </message>
    <message>
        <source>Blok s číslem %1 v projektu není.</source>
        <translation>The project has no block number %1.</translation>
    </message>
    <message>
        <source>Trasa s číslem %1 v projektu není.</source>
        <translation>The project has no track number %1.</translation>
    </message>
    <message>
        <source>Na obrázek této velikosti není dost paměti.</source>
        <translation>There is not enough memory for a picture of this size.</translation>
    </message>
    <message>
        <source>Soubor %1 je jen pro čtení.</source>
        <translation>The file %1 is read-only.</translation>
    </message>
    <message>
        <source>Složka %1 neexistuje.</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>&amp;Soubor</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Uložit</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Načíst</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Ukončit program</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>&amp;Zobrazení</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>Zvětšit do celého okna</source>
        <translation>Fit to window</translation>
    </message>
    <message>
        <source>Zvětšit do celého okna se zachováním proporcí</source>
        <translation>Fit to window keeping proportions</translation>
    </message>
    <message>
        <source>Smazat záznamy</source>
        <translation>Delete recordings</translation>
    </message>
    <message>
        <source>Přidání záznamů</source>
        <translation>Adding recordings</translation>
    </message>
    <message>
        <source>Smazání záznamů</source>
        <translation>Deleting recordings</translation>
    </message>
    <message>
        <source>„%1“: primární trasa %2</source>
        <translation>“%1”: primary track %2</translation>
    </message>
    <message>
        <source>„%1“: sekundární trasa %2</source>
        <translation>“%1”: secondary track %2</translation>
    </message>
    <message>
        <source>Mazané záznamy používají slučovací bloky:%1

Bloky o ně přijdou. Smazat je přesto?</source>
        <translation>Merging blocks use the recordings being deleted:%1

The blocks will lose them. Delete them anyway?</translation>
    </message>
    <message>
        <source>Nalezení souboru</source>
        <translation>Finding a file</translation>
    </message>
    <message>
        <source>Barva záznamu</source>
        <translation>Recording colour</translation>
    </message>
    <message>
        <source>Přidání filtru</source>
        <translation>Adding a filter</translation>
    </message>
    <message>
        <source>Přesun filtru</source>
        <translation>Moving a filter</translation>
    </message>
    <message>
        <source>Smazání filtru</source>
        <translation>Deleting a filter</translation>
    </message>
    <message>
        <source>Přidání bloku</source>
        <translation>Adding a block</translation>
    </message>
    <message>
        <source>Smazání bloku</source>
        <translation>Deleting a block</translation>
    </message>
    <message>
        <source>Přejmenování bloku</source>
        <translation>Renaming a block</translation>
    </message>
    <message>
        <source>Barva bloku</source>
        <translation>Block colour</translation>
    </message>
    <message>
        <source>Filtr bloku</source>
        <translation>Block filter</translation>
    </message>
    <message>
        <source>Primární trasa bloku</source>
        <translation>Primary track of a block</translation>
    </message>
    <message>
        <source>Přidání sekundárních tras</source>
        <translation>Adding secondary tracks</translation>
    </message>
    <message>
        <source>Odebrání sekundárních tras</source>
        <translation>Removing secondary tracks</translation>
    </message>
    <message>
        <source>Nový projekt</source>
        <translation>New project</translation>
    </message>
    <message>
        <source>Uložit jako…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>Úpravy</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Zpět</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Znovu</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Najít soubor…</source>
        <translation>Find file…</translation>
    </message>
    <message>
        <source>Přiblížit</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Oddálit</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Nápověda</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Klávesy a myš</source>
        <translation>Keys and mouse</translation>
    </message>
    <message>
        <source>O programu</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Tyto soubory záznamů nebyly nalezeny:

%1

V okně „Záznamy křivek“ je lze najít příkazem „Najít soubor…“ (pravé tlačítko myši nebo nabídka Úpravy).</source>
        <translation>These recording files were not found:

%1

In the “Track recordings” window they can be found with “Find file…” (right mouse button or the Edit menu).</translation>
    </message>
    <message>
        <source>Chybějící soubory</source>
        <translation>Missing files</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>Nedávné projekty</source>
        <translation>Recent projects</translation>
    </message>
    <message>
        <source>Bez názvu</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>Soubor „%1“ už existuje. Nahradit ho?</source>
        <translation>The file “%1” already exists. Replace it?</translation>
    </message>
    <message>
        <source>Uložit jako</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>Projekt „%1“ obsahuje neuložené změny. Uložit je?</source>
        <translation>The project “%1” has unsaved changes. Save them?</translation>
    </message>
    <message>
        <source>V okně „Záznamy křivek“ vyberte záznam, pro který se má soubor najít.</source>
        <translation>In the “Track recordings” window, select the recording whose file is to be found.</translation>
    </message>
    <message>
        <source>Myš
  levé tlačítko a tah: posun
  pravé tlačítko a tah: roztažení os kolem místa, kde tah začal
  obě tlačítka a tah: zvětšení v obou osách stejně
  kolečko: přiblížení a oddálení kolem kurzoru
  přetažení souborů do okna: .seg, .gpx a .tcx jako záznamy, .gpr otevře projekt

Klávesy
  + / −: přiblížit / oddálit
  F nebo Home: zvětšit do celého okna
  1 až 9: režimy zobrazení DxS až NLxV
  L: označit bod pod kurzorem (režim DxS), C: zrušit označení
  Ctrl+N nový projekt, Ctrl+O načíst, Ctrl+S uložit, Ctrl+Shift+S uložit jako
  Ctrl+Z zpět, Ctrl+Shift+Z nebo Ctrl+Y znovu, Ctrl+Q ukončit</source>
        <translation>Mouse
  left button and drag: pan
  right button and drag: stretch the axes about where the drag began
  both buttons and drag: zoom both axes alike
  wheel: zoom in and out about the cursor
  files dropped on the window: .seg, .gpx and .tcx as recordings, .gpr opens the project

Keys
  + / −: zoom in / out
  F or Home: fit to window
  1 to 9: view modes DxS to NLxV
  L: mark the point under the cursor (mode DxS), C: clear the mark
  Ctrl+N new project, Ctrl+O open, Ctrl+S save, Ctrl+Shift+S save as
  Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo, Ctrl+Q quit</translation>
    </message>
    <message>
        <source>Klávesy a myš</source>
        <translation>Keys and mouse</translation>
    </message>
    <message>
        <source>Pathweave %1

Slučuje opakované záznamy GPS jedné trasy do jedné čisté trasy.

Licence programu: MIT.
Přiložená ukázková data (složka examples): záznamy stoupání Guichet pod licencí MIT, Copyright (c) 2022 Christos Karatzias; záznamy z Drenthe pod licencí CC0 1.0 (volné dílo).</source>
        <translation>Pathweave %1

Merges repeated GPS recordings of one route into one clean track.

Program licence: MIT.
Bundled example data (folder examples): recordings of the Guichet climb under the MIT licence, Copyright (c) 2022 Christos Karatzias; recordings from Drenthe under CC0 1.0 (public domain dedication).</translation>
    </message>
    <message>
        <source>O programu</source>
        <translation>About</translation>
    </message>
</context>
<context>
    <name>ModelUndo</name>
    <message>
        <source>Změna parametru filtru</source>
        <translation>Filter parameter change</translation>
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <source>Uložit</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Neukládat</source>
        <translation>Don't save</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ano</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Ne</source>
        <translation>No</translation>
    </message>
</context>
</TS>