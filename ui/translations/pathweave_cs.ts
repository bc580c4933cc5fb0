<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="cs">
<context>
    <name>CMainFrame</name>
    <message>
        <source>Legenda</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spojnice odpovídajících si bodů</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rozptyl sloučené trasy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Okna</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Pathweave</name>
    <message>
        <source>Oříznutí začátku</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plovoucí průmer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Odstranění blizkých bodů</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Odstranění schodů</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uložení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vyhlazení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nedostatek paměti pro zjemnění trasy &quot;%1&quot; s krokem %2; trasa nebude zobrazena.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chyba</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zjemňování</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Standardní slučování</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deformační přiřazování</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Křivky jsou pro deformační přiřazování příliš dlouhé: %1 × %2 bodů by potřebovalo %3 MB paměti, povoleno je nejvýše %4 MB. Odpovídající si části nebyly hledány. Zřeďte křivky filtrem (např. Odstranění blizkých bodů).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aktivní filtry pro hledání odpovídajících si částí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aktivní filtry pro slučováni</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chybná konfigurace. Chybí nebo je špatná primární trasa či chybí filtry.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Konfigurace slučovacích bloků</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Záznamy křivek</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vytvoření souboru selhalo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Otevření souboru selhalo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soubor projektu je poškozený nebo neúplný (chyba na bajtu %1). Projekt nebyl načten.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soubor projektu obsahuje neznámý filtr „%1“. Projekt nebyl načten.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soubor projektu obsahuje filtr „%1“ na místě, kde má být %2. Projekt nebyl načten.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>filtr pro úpravu trasy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>filtr pro přiřazování</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>filtr pro slučování</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pro načtení projektu není dost paměti. Projekt nebyl načten.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zadejte celé číslo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zadejte celé číslo od %1 do %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zadejte kladné celé číslo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zadejte číslo.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zadejte číslo od %1 do %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blok s číslem %1 v projektu není.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trasa s číslem %1 v projektu není.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Na obrázek této velikosti není dost paměti.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Soubor %1 je jen pro čtení.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Složka %1 neexistuje.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Soubor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uložit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Načíst</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ukončit program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Zobrazení</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zvětšit do celého okna</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zvětšit do celého okna se zachováním proporcí</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nedostatek paměti pro sloučení %1 bodů; sloučená trasa nebude zobrazena.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Oříznutí začátku trasy &quot;%1&quot; by trvalo příliš dlouho; trasa nebude zobrazena.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nedostatek paměti pro výpočet; výsledek nebude zobrazen ani uložen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Výpočet nelze spustit, systém nepovolil další vlákno (%1).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ViewTexts</name>
    <message>
        <source>Východ × sever (půdorys)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sever × nadmořská výška</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Východ × nadmořská výška</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vzdálenost × sever</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vzdálenost × východ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vzdálenost × nadmořská výška</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Poměrná vzdálenost × sever</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Poměrná vzdálenost × východ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Poměrná vzdálenost × nadmořská výška</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Východ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sever</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nadmořská výška</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vzdálenost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Poměrná vzdálenost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sloučená křivka</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sloučená křivka: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>… a další (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bod</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 body</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bodů</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1° s. š.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1° j. š.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1° v. d.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1° z. d.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Od značky %1, azimut %2°</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Na značce</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
