<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs">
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
    <message>
        <source>Legenda</source>
        <translation>Legend</translation>
    </message>
    <message>
        <source>Spojnice odpovídajících si bodů</source>
        <translation>Lines between corresponding points</translation>
    </message>
    <message>
        <source>Rozptyl sloučené trasy</source>
        <translation>Spread of the merged track</translation>
    </message>
    <message>
        <source>&amp;Okna</source>
        <translation>&amp;Windows</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Pathweave merges repeated GPS recordings of one route into one track.
Without an export or render option it opens the window, with PROJECT.gpr loaded if given.
The other forms need no display; they print every message as one line "CAPTION: TEXT" to standard error.
Exit status: 0 success, 1 no result or nothing written, 2 project not readable, 64 wrong command line.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The project file.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--size allows 1 to %1 pixels a side.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Merge block ID afresh from the segment files (as "Uložit výsledek" does) and write the result to OUT.seg, or as GPX 1.1 when OUT ends in .gpx. Needs --block.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The block for --export-merged.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Write the chain output of track ID to OUT.seg, or as GPX 1.1 when OUT ends in .gpx. Needs --track.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The track for --export-track.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The chain for --export-track: matching (default) or merging.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The UTM zone of exported points that carry no grid, for GPX output: 1 to 60 and N or S.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Paint the view as the window does into OUT.png.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Axis mode for --render, 0 to 8 (default 0).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Picture size for --render (default 800x600).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Fit the --render view keeping proportions.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The language of texts and messages: cs or en (default: the settings', else the desktop's).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Print the quality report of --block ID (or of --merge) as a table; with =FILE.csv also write it as CSV.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Merge the recordings FILE... (two or more) into OUT (a segment file) with the default filters; needs no project.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The primary recording of --merge (default: the one agreeing best with the others).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Draw the map of an MBTiles file under the tracks of --render (plan view of a project whose tracks know their grid).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Let the save filters of the project write where it says even outside its folder (otherwise they are held and named on standard error).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Load PROJECT.gpr and save it to OUT.gpr as the window does.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--report=FILE.csv needs a file name.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--lang takes cs or en.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--save-project needs a file name.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--merge takes recordings, not a project, block or track.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--merge needs two or more recordings.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--primary must name one of the recordings.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--utm-zone is a zone from 1 to 60 and N or S, for example 33N.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>The output file name is empty.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--primary belongs to --merge.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Only one project file may be given.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Use only one of --export-merged, --export-track and --render.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--save-project goes alone (or with --merge).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>A project file (PROJECT.gpr) is needed.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--report goes with --block or --merge alone.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--report needs --block=ID (or --merge).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--block needs a whole number.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--block belongs to --export-merged.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--track and --chain belong to --export-track.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--utm-zone belongs to --export-merged and --export-track.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--mode, --size and --keep-proportions belong to --render.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--map belongs to --render.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--allow-save-filters belongs to the forms without a window.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--export-merged needs --block=ID.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--export-track needs --track=ID.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--track needs a whole number.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--chain is matching or merging.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--mode is a number from 0 to 8.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--size is WIDTHxHEIGHT, for example 800x600.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>--map needs an MBTiles file name.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 (see Pathweave --help)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>nothing to do</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Threads that compute track outputs, matchings and merges (default: one per processor; 1: one after another, in order).</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>EvaluationStatus</name>
    <message>
        <source>Zrušit</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Zastaví výpočet (Esc)</source>
        <translation>Stops the computation (Esc)</translation>
    </message>
    <message>
        <source>Filtrování %1/%2 …</source>
        <translation>Filtering %1/%2 …</translation>
    </message>
    <message>
        <source>Přiřazování %1/%2 …</source>
        <translation>Matching %1/%2 …</translation>
    </message>
    <message>
        <source>Slučování %1/%2 …</source>
        <translation>Merging %1/%2 …</translation>
    </message>
</context>
<context>
    <name>MapBackground</name>
    <message>
        <source>Mapa se kreslí jen v pohledu DxS (východ × sever).</source>
        <translation>The map is drawn only in the DxS view (east × north).</translation>
    </message>
    <message>
        <source>Mapa se nekreslí: trasy projektu nemají známou síť (zónu UTM).</source>
        <translation>No map is drawn: the project's tracks have no known grid (UTM zone).</translation>
    </message>
</context>
<context>
    <name>MapController</name>
    <message>
        <source>Mapa pod trasami</source>
        <translation>Map under the tracks</translation>
    </message>
    <message>
        <source>Jas mapy</source>
        <translation>Map brightness</translation>
    </message>
    <message>
        <source>Zdroj mapy…</source>
        <translation>Map source…</translation>
    </message>
</context>
<context>
    <name>MapSourceDialog</name>
    <message>
        <source>Zdroj mapy</source>
        <translation>Map source</translation>
    </message>
    <message>
        <source>Webová mapa (dlaždice XYZ)</source>
        <translation>Web map (XYZ tiles)</translation>
    </message>
    <message>
        <source>Vlastní</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>Vrstva:</source>
        <translation>Layer:</translation>
    </message>
    <message>
        <source>Adresa dlaždic:</source>
        <translation>Tile address:</translation>
    </message>
    <message>
        <source>Autoři mapy:</source>
        <translation>Map attribution:</translation>
    </message>
    <message>
        <source>Nejvyšší přiblížení:</source>
        <translation>Maximum zoom:</translation>
    </message>
    <message>
        <source>Soubor MBTiles (bez sítě)</source>
        <translation>MBTiles file (offline)</translation>
    </message>
    <message>
        <source>Vybrat…</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>Soubor mapy</source>
        <translation>Map file</translation>
    </message>
    <message>
        <source>Mapy MBTiles (*.mbtiles);;Všechny soubory (*)</source>
        <translation>MBTiles maps (*.mbtiles);;All files (*)</translation>
    </message>
</context>
<context>
    <name>MbtilesFile</name>
    <message>
        <source>Soubor mapy „%1“ neexistuje.</source>
        <translation>The map file “%1” does not exist.</translation>
    </message>
    <message>
        <source>Soubor mapy „%1“ nelze číst.</source>
        <translation>The map file “%1” cannot be read.</translation>
    </message>
    <message>
        <source>Soubor mapy „%1“ není soubor MBTiles (databáze SQLite).</source>
        <translation>The map file “%1” is not an MBTiles file (an SQLite database).</translation>
    </message>
    <message>
        <source>Soubor mapy „%1“ je zkrácený: má jen %2 bajtů.</source>
        <translation>The map file “%1” is cut off: it has only %2 bytes.</translation>
    </message>
    <message>
        <source>Soubor mapy „%1“ je zkrácený: má %2 bajtů, databáze jich udává %3.</source>
        <translation>The map file “%1” is cut off: it has %2 bytes, the database states %3.</translation>
    </message>
    <message>
        <source>Soubor mapy „%1“ nelze otevřít: chybí ovladač SQLite pro Qt.</source>
        <translation>The map file “%1” cannot be opened: Qt's SQLite driver is missing.</translation>
    </message>
    <message>
        <source>Soubor mapy „%1“ nelze otevřít: %2</source>
        <translation>The map file “%1” cannot be opened: %2</translation>
    </message>
    <message>
        <source>Soubor mapy „%1“ nemá tabulku tiles.</source>
        <translation>The map file “%1” has no tiles table.</translation>
    </message>
    <message>
        <source>Soubor mapy „%1“ je poškozený: %2</source>
        <translation>The map file “%1” is damaged: %2</translation>
    </message>
</context>
<context>
    <name>MbtilesTileSource</name>
    <message>
        <source>Některé dlaždice souboru mapy „%1“ nejdou dekódovat; zůstávají prázdné.</source>
        <translation>Some tiles of the map file “%1” cannot be decoded; they stay blank.</translation>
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
    <message>
        <source>Nedostatek paměti pro sloučení %1 bodů; sloučená trasa nebude zobrazena.</source>
        <translation>Not enough memory to merge %1 points; the merged track will not be shown.</translation>
    </message>
    <message>
        <source>Oříznutí začátku trasy "%1" by trvalo příliš dlouho; trasa nebude zobrazena.</source>
        <translation>Clipping the start of track "%1" would take too long; the track will not be shown.</translation>
    </message>
    <message>
        <source>Primární trasu „%1“ se nepodařilo načíst.</source>
        <translation>The primary track “%1” could not be loaded.</translation>
    </message>
    <message>
        <source>Primární trasa „%1“ nemá žádný bod.</source>
        <translation>The primary track “%1” has no point.</translation>
    </message>
    <message>
        <source>Filtry pro hledání odpovídajících si částí nenechaly z primární trasy „%1“ žádný bod.</source>
        <translation>The filters for finding corresponding parts left no point of the primary track “%1”.</translation>
    </message>
    <message>
        <source>Filtry pro slučování nenechaly z primární trasy „%1“ žádný bod.</source>
        <translation>The merging filters left no point of the primary track “%1”.</translation>
    </message>
    <message>
        <source>Nedostatek paměti pro výpočet; výsledek nebude zobrazen ani uložen.</source>
        <translation>Not enough memory for the computation; the result will be neither shown nor saved.</translation>
    </message>
    <message>
        <source>Výpočet nelze spustit, systém nepovolil další vlákno (%1).</source>
        <translation>The computation cannot start: the system refused another thread (%1).</translation>
    </message>
    <message>
        <source>Záznam</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Bodů</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Přiřazeno</source>
        <translation>Matched</translation>
    </message>
    <message>
        <source>Medián (m)</source>
        <translation>Median (m)</translation>
    </message>
    <message>
        <source>Sloučená trasa: délka %1 m, %2 bodů, rozptyl medián %3 m, 95 % %4 m</source>
        <translation>Merged track: length %1 m, %2 points, spread median %3 m, 95 % %4 m</translation>
    </message>
    <message>
        <source>Varování</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>%1: %2 (rozsah %3 až %4)</source>
        <translation>%1: %2 (range %3 to %4)</translation>
    </message>
    <message>
        <source>Projekt obsahuje hodnoty parametrů, které dialog filtru nepřijme; zůstávají, jak jsou: %1.</source>
        <translation>The project holds parameter values that the filter's dialog would not accept; they are kept as they are: %1.</translation>
    </message>
    <message>
        <source>Nastavit</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Vybrat barvu</source>
        <translation>Choose colour</translation>
    </message>
    <message>
        <source>Nastavení křivky</source>
        <translation>Track settings</translation>
    </message>
    <message>
        <source>Vybrat</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Výběr filtru</source>
        <translation>Choose a filter</translation>
    </message>
    <message>
        <source>Filtr by zapisoval mimo složku projektu, a proto nic nezapíše: %1. Zápis povolí --allow-save-filters.</source>
        <translation>The filter would write outside the project's folder and therefore writes nothing: %1. --allow-save-filters allows the writing.</translation>
    </message>
    <message>
        <source>Zapsán soubor "%1".</source>
        <translation>Wrote the file "%1".</translation>
    </message>
    <message>
        <source>Nahoru</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>Dolů</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>Přidat</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Smazat</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Aktivní filtry</source>
        <translation>Active filters</translation>
    </message>
    <message>
        <source>Nastavit trasu</source>
        <translation>Set up track</translation>
    </message>
    <message>
        <source>Uložit jako GPX</source>
        <translation>Save as GPX</translation>
    </message>
    <message>
        <source>Jméno:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Filtr:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>Vybrat filtr</source>
        <translation>Choose filter</translation>
    </message>
    <message>
        <source>Nastavit filtr</source>
        <translation>Set up filter</translation>
    </message>
    <message>
        <source>Hlavni:</source>
        <translation>Primary:</translation>
    </message>
    <message>
        <source>Vybrat křivku</source>
        <translation>Choose track</translation>
    </message>
    <message>
        <source>Vedlejší:</source>
        <translation>Secondary:</translation>
    </message>
    <message>
        <source>Přidat křivku</source>
        <translation>Add track</translation>
    </message>
    <message>
        <source>Smazat křivku</source>
        <translation>Remove track</translation>
    </message>
    <message>
        <source>Uložit výsledek</source>
        <translation>Save result</translation>
    </message>
    <message>
        <source>Kvalita sloučení</source>
        <translation>Merge quality</translation>
    </message>
    <message>
        <source>Přepočitat</source>
        <translation>Recompute</translation>
    </message>
    <message>
        <source>Přepočítat</source>
        <translation>Recompute</translation>
    </message>
    <message>
        <source>Ws=(Ks*|L1-L0|)/((1-Cs)*min{L0,L1}+Cs*max{LO,L1})</source>
        <translation>Ws=(Ks*|L1-L0|)/((1-Cs)*min{L0,L1}+Cs*max{LO,L1})</translation>
    </message>
    <message>
        <source>Wb=ACP*(Velikost změny úhlu ve stupních)+ ZCP*(Přechod přes nulu?1:0)+TP*abs(dot(odchozí vektory)-1)</source>
        <translation>Wb=ACP*(angle change in degrees)+ ZCP*(zero crossing?1:0)+TP*abs(dot(outgoing vectors)-1)</translation>
    </message>
    <message>
        <source>Jméno souboru</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Používat pouze cestu</source>
        <translation>Use the path only</translation>
    </message>
    <message>
        <source>Ukládací filtry tohoto projektu by zapisovaly mimo jeho složku:

%1

Povolit jim zápis? Bez povolení nezapíší nic.</source>
        <translation>The save filters of this project would write outside its folder:

%1

Allow them to write? Without permission they write nothing.</translation>
    </message>
    <message>
        <source>Ukládací filtry</source>
        <translation>Save filters</translation>
    </message>
    <message>
        <source>Výběr křivky</source>
        <translation>Choose a track</translation>
    </message>
    <message>
        <source>Polohové přiřazování</source>
        <translation>Positional matching</translation>
    </message>
    <message>
        <source>Robustní slučování</source>
        <translation>Robust merging</translation>
    </message>
    <message>
        <source>Plovoucí průměr</source>
        <translation>Moving average</translation>
    </message>
    <message>
        <source>Odstranění blízkých bodů</source>
        <translation>Removal of close points</translation>
    </message>
    <message>
        <source>Vyhlazování</source>
        <translation>Smoothing</translation>
    </message>
    <message>
        <source>Zjemnění</source>
        <translation>Subdivision</translation>
    </message>
    <message>
        <source>Ignorovat prvních x prvků:</source>
        <translation>Ignore the first x points:</translation>
    </message>
    <message>
        <source>Mimimální délka úseku::</source>
        <translation>Minimum section length:</translation>
    </message>
    <message>
        <source>Maximální vzdálenost od průměru:</source>
        <translation>Maximum distance from the mean:</translation>
    </message>
    <message>
        <source>Délka počátečního úseku:</source>
        <translation>Length of the initial section:</translation>
    </message>
    <message>
        <source>Délka poloviny okna:</source>
        <translation>Half window length:</translation>
    </message>
    <message>
        <source>Minimální vzálenost:</source>
        <translation>Minimum distance:</translation>
    </message>
    <message>
        <source>Maximální vzdálenost</source>
        <translation>Maximum distance</translation>
    </message>
    <message>
        <source>Vzdálenost</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>Maximální velikost schodu</source>
        <translation>Maximum stair size</translation>
    </message>
    <message>
        <source>Tlumení v D:</source>
        <translation>Damping in D:</translation>
    </message>
    <message>
        <source>Tlumeni v S:</source>
        <translation>Damping in S:</translation>
    </message>
    <message>
        <source>Odchylka v D:</source>
        <translation>Deviation in D:</translation>
    </message>
    <message>
        <source>Odchylka v S:</source>
        <translation>Deviation in S:</translation>
    </message>
    <message>
        <source>Minimální počet tras v D:</source>
        <translation>Minimum number of tracks in D:</translation>
    </message>
    <message>
        <source>Minimálni počet tras v S:</source>
        <translation>Minimum number of tracks in S:</translation>
    </message>
    <message>
        <source>Penalta za změnu úhlu (ACP)</source>
        <translation>Angle change penalty (ACP)</translation>
    </message>
    <message>
        <source>Cs</source>
        <translation>Cs</translation>
    </message>
    <message>
        <source>Ks</source>
        <translation>Ks</translation>
    </message>
    <message>
        <source>Minimální penalizované pootočení (MPT):</source>
        <translation>Minimum penalised turn (MPT):</translation>
    </message>
    <message>
        <source>Penalta za poototočeni (TP):</source>
        <translation>Turn penalty (TP):</translation>
    </message>
    <message>
        <source>Penalta za překročení nuly (ZCP):</source>
        <translation>Zero crossing penalty (ZCP):</translation>
    </message>
    <message>
        <source>Maximální povolená změna:</source>
        <translation>Maximum allowed change:</translation>
    </message>
    <message>
        <source>Maximální vzdálenost bodů (m):</source>
        <translation>Maximum point distance (m):</translation>
    </message>
    <message>
        <source>Obvyklá odchylka přijímačů (m):</source>
        <translation>Typical receiver error (m):</translation>
    </message>
    <message>
        <source>Penalta za rozdílný postup (m):</source>
        <translation>Penalty for uneven progress (m):</translation>
    </message>
    <message>
        <source>Použít časy záznamu</source>
        <translation>Use the fix times</translation>
    </message>
    <message>
        <source>Rozpoznat opačný směr</source>
        <translation>Detect the opposite direction</translation>
    </message>
    <message>
        <source>Počet průchodů:</source>
        <translation>Number of passes:</translation>
    </message>
    <message>
        <source>Práh Huberova odhadu:</source>
        <translation>Huber estimator threshold:</translation>
    </message>
    <message>
        <source>Slučovat nadmořskou výšku</source>
        <translation>Merge the altitude</translation>
    </message>
    <message>
        <source>Trasa nemá žádný bod.</source>
        <translation>The track has no point.</translation>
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
<context>
    <name>ViewTexts</name>
    <message>
        <source>Východ × sever (půdorys)</source>
        <translation>East × north (plan view)</translation>
    </message>
    <message>
        <source>Sever × nadmořská výška</source>
        <translation>North × altitude</translation>
    </message>
    <message>
        <source>Východ × nadmořská výška</source>
        <translation>East × altitude</translation>
    </message>
    <message>
        <source>Vzdálenost × sever</source>
        <translation>Distance × north</translation>
    </message>
    <message>
        <source>Vzdálenost × východ</source>
        <translation>Distance × east</translation>
    </message>
    <message>
        <source>Vzdálenost × nadmořská výška</source>
        <translation>Distance × altitude</translation>
    </message>
    <message>
        <source>Poměrná vzdálenost × sever</source>
        <translation>Relative distance × north</translation>
    </message>
    <message>
        <source>Poměrná vzdálenost × východ</source>
        <translation>Relative distance × east</translation>
    </message>
    <message>
        <source>Poměrná vzdálenost × nadmořská výška</source>
        <translation>Relative distance × altitude</translation>
    </message>
    <message>
        <source>Východ</source>
        <translation>East</translation>
    </message>
    <message>
        <source>Sever</source>
        <translation>North</translation>
    </message>
    <message>
        <source>Nadmořská výška</source>
        <translation>Altitude</translation>
    </message>
    <message>
        <source>Vzdálenost</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>Poměrná vzdálenost</source>
        <translation>Relative distance</translation>
    </message>
    <message>
        <source>Sloučená křivka</source>
        <translation>Merged track</translation>
    </message>
    <message>
        <source>Sloučená křivka: %1</source>
        <translation>Merged track: %1</translation>
    </message>
    <message>
        <source>… a další (%1)</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>%1 bod</source>
        <translation>%1 point</translation>
    </message>
    <message>
        <source>%1 body</source>
        <translation>%1 points</translation>
    </message>
    <message>
        <source>%1 bodů</source>
        <translation>%1 points</translation>
    </message>
    <message>
        <source>%1° s. š.</source>
        <translation>%1° N</translation>
    </message>
    <message>
        <source>%1° j. š.</source>
        <translation>%1° S</translation>
    </message>
    <message>
        <source>%1° v. d.</source>
        <translation>%1° E</translation>
    </message>
    <message>
        <source>%1° z. d.</source>
        <translation>%1° W</translation>
    </message>
    <message>
        <source>Od značky %1, azimut %2°</source>
        <translation>From the mark %1, bearing %2°</translation>
    </message>
    <message>
        <source>Na značce</source>
        <translation>At the mark</translation>
    </message>
</context>
<context>
    <name>XyzTileSource</name>
    <message>
        <source>Adresa musí začínat http:// nebo https:// a jménem serveru.</source>
        <translation>The address must start with http:// or https:// and a server name.</translation>
    </message>
    <message>
        <source>Adresa musí obsahovat {z}, {x} a {y}.</source>
        <translation>The address must contain {z}, {x} and {y}.</translation>
    </message>
    <message>
        <source>Některé dlaždice ze serveru %1 nejdou dekódovat; zůstávají prázdné.</source>
        <translation>Some tiles from the server %1 cannot be decoded; they stay blank.</translation>
    </message>
</context>
</TS>