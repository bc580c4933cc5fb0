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
</context>
</TS>