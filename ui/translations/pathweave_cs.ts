<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="cs">
<context>
    <name>CMainFrame</name>
    <message>
        <source>Legenda</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Spojnice odpovídajících si bodů</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Rozptyl sloučené trasy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Okna</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nedávné projekty</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Bez názvu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor „%1“ už existuje. Nahradit ho?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uložit jako</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Projekt „%1“ obsahuje neuložené změny. Uložit je?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>V okně „Záznamy křivek“ vyberte záznam, pro který se má soubor najít.</source>
        <translation type="unfinished" />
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
        <translation type="unfinished" />
    </message>
    <message>
        <source>Klávesy a myš</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pathweave %1

Slučuje opakované záznamy GPS jedné trasy do jedné čisté trasy.

Licence programu: MIT.
Přiložená ukázková data (složka examples): záznamy stoupání Guichet pod licencí MIT, Copyright (c) 2022 Christos Karatzias; záznamy z Drenthe pod licencí CC0 1.0 (volné dílo).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>O programu</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Pathweave merges repeated GPS recordings of one route into one track.
Without an export or render option it opens the window, with PROJECT.gpr loaded if given.
The other forms need no display; they print every message as one line "CAPTION: TEXT" to standard error.
Exit status: 0 success, 1 no result or nothing written, 2 project not readable, 64 wrong command line.</source>
        <translation>Pathweave slučuje opakované záznamy GPS jedné trasy do jedné trasy.
Bez volby exportu nebo vykreslení otevře okno, s projektem PROJECT.gpr, je-li zadán.
Ostatní formy nepotřebují displej; každou zprávu vypíší jako jeden řádek "TITULEK: TEXT" na standardní chybový výstup.
Návratový kód: 0 úspěch, 1 žádný výsledek nebo nic nezapsáno, 2 projekt nelze přečíst, 64 chybný příkazový řádek.</translation>
    </message>
    <message>
        <source>The project file.</source>
        <translation>Soubor projektu.</translation>
    </message>
    <message>
        <source>--size allows 1 to %1 pixels a side.</source>
        <translation>--size připouští 1 až %1 pixelů na stranu.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Vypsat tuto nápovědu a skončit.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Vypsat verzi a skončit.</translation>
    </message>
    <message>
        <source>Merge block ID afresh from the segment files (as "Uložit výsledek" does) and write the result to OUT.seg, or as GPX 1.1 when OUT ends in .gpx. Needs --block.</source>
        <translation>Sloučit blok ID znovu ze souborů segmentů (jako "Uložit výsledek") a výsledek zapsat do OUT.seg, nebo jako GPX 1.1, končí-li OUT na .gpx. Potřebuje --block.</translation>
    </message>
    <message>
        <source>The block for --export-merged.</source>
        <translation>Blok pro --export-merged.</translation>
    </message>
    <message>
        <source>Write the chain output of track ID to OUT.seg, or as GPX 1.1 when OUT ends in .gpx. Needs --track.</source>
        <translation>Zapsat výstup řetězce filtrů trasy ID do OUT.seg, nebo jako GPX 1.1, končí-li OUT na .gpx. Potřebuje --track.</translation>
    </message>
    <message>
        <source>The track for --export-track.</source>
        <translation>Trasa pro --export-track.</translation>
    </message>
    <message>
        <source>The chain for --export-track: matching (default) or merging.</source>
        <translation>Řetězec pro --export-track: matching (výchozí, přiřazování) nebo merging (slučování).</translation>
    </message>
    <message>
        <source>The UTM zone of exported points that carry no grid, for GPX output: 1 to 60 and N or S.</source>
        <translation>Zóna UTM exportovaných bodů, které nenesou síť, pro výstup GPX: 1 až 60 a N nebo S.</translation>
    </message>
    <message>
        <source>Paint the view as the window does into OUT.png.</source>
        <translation>Vykreslit pohled jako okno do OUT.png.</translation>
    </message>
    <message>
        <source>Axis mode for --render, 0 to 8 (default 0).</source>
        <translation>Režim os pro --render, 0 až 8 (výchozí 0).</translation>
    </message>
    <message>
        <source>Picture size for --render (default 800x600).</source>
        <translation>Velikost obrázku pro --render (výchozí 800x600).</translation>
    </message>
    <message>
        <source>Fit the --render view keeping proportions.</source>
        <translation>Zvětšit pohled --render se zachováním proporcí.</translation>
    </message>
    <message>
        <source>The language of texts and messages: cs or en (default: the settings', else the desktop's).</source>
        <translation>Jazyk textů a zpráv: cs nebo en (výchozí: podle nastavení, jinak podle prostředí).</translation>
    </message>
    <message>
        <source>Print the quality report of --block ID (or of --merge) as a table; with =FILE.csv also write it as CSV.</source>
        <translation>Vypsat zprávu o kvalitě bloku --block ID (nebo --merge) jako tabulku; s =FILE.csv ji také zapsat jako CSV.</translation>
    </message>
    <message>
        <source>Merge the recordings FILE... (two or more) into OUT (a segment file) with the default filters; needs no project.</source>
        <translation>Sloučit záznamy FILE... (dva nebo více) do OUT (soubor segmentu) s výchozími filtry; projekt není třeba.</translation>
    </message>
    <message>
        <source>The primary recording of --merge (default: the one agreeing best with the others).</source>
        <translation>Primární záznam pro --merge (výchozí: ten, který se nejlépe shoduje s ostatními).</translation>
    </message>
    <message>
        <source>Draw the map of an MBTiles file under the tracks of --render (plan view of a project whose tracks know their grid).</source>
        <translation>Kreslit pod trasy --render mapu ze souboru MBTiles (půdorys projektu, jehož trasy znají svou síť).</translation>
    </message>
    <message>
        <source>Let the save filters of the project write where it says even outside its folder (otherwise they are held and named on standard error).</source>
        <translation>Dovolit ukládacím filtrům projektu zapisovat, kam udává, i mimo jeho složku (jinak jsou pozdrženy a vypsány na standardní chybový výstup).</translation>
    </message>
    <message>
        <source>Load PROJECT.gpr and save it to OUT.gpr as the window does.</source>
        <translation>Načíst PROJECT.gpr a uložit ho do OUT.gpr jako okno.</translation>
    </message>
    <message>
        <source>--report=FILE.csv needs a file name.</source>
        <translation>--report=FILE.csv potřebuje jméno souboru.</translation>
    </message>
    <message>
        <source>--lang takes cs or en.</source>
        <translation>--lang přijímá cs nebo en.</translation>
    </message>
    <message>
        <source>--save-project needs a file name.</source>
        <translation>--save-project potřebuje jméno souboru.</translation>
    </message>
    <message>
        <source>--merge takes recordings, not a project, block or track.</source>
        <translation>--merge přijímá záznamy, ne projekt, blok ani trasu.</translation>
    </message>
    <message>
        <source>--merge needs two or more recordings.</source>
        <translation>--merge potřebuje dva nebo více záznamů.</translation>
    </message>
    <message>
        <source>--primary must name one of the recordings.</source>
        <translation>--primary musí jmenovat jeden ze záznamů.</translation>
    </message>
    <message>
        <source>--utm-zone is a zone from 1 to 60 and N or S, for example 33N.</source>
        <translation>--utm-zone je zóna 1 až 60 a N nebo S, například 33N.</translation>
    </message>
    <message>
        <source>The output file name is empty.</source>
        <translation>Jméno výstupního souboru je prázdné.</translation>
    </message>
    <message>
        <source>--primary belongs to --merge.</source>
        <translation>--primary patří k --merge.</translation>
    </message>
    <message>
        <source>Only one project file may be given.</source>
        <translation>Zadat lze jen jeden soubor projektu.</translation>
    </message>
    <message>
        <source>Use only one of --export-merged, --export-track and --render.</source>
        <translation>Použijte jen jednu z voleb --export-merged, --export-track a --render.</translation>
    </message>
    <message>
        <source>--save-project goes alone (or with --merge).</source>
        <translation>--save-project se zadává samostatně (nebo s --merge).</translation>
    </message>
    <message>
        <source>A project file (PROJECT.gpr) is needed.</source>
        <translation>Je třeba soubor projektu (PROJECT.gpr).</translation>
    </message>
    <message>
        <source>--report goes with --block or --merge alone.</source>
        <translation>--report se zadává jen s --block nebo --merge.</translation>
    </message>
    <message>
        <source>--report needs --block=ID (or --merge).</source>
        <translation>--report potřebuje --block=ID (nebo --merge).</translation>
    </message>
    <message>
        <source>--block needs a whole number.</source>
        <translation>--block potřebuje celé číslo.</translation>
    </message>
    <message>
        <source>--block belongs to --export-merged.</source>
        <translation>--block patří k --export-merged.</translation>
    </message>
    <message>
        <source>--track and --chain belong to --export-track.</source>
        <translation>--track a --chain patří k --export-track.</translation>
    </message>
    <message>
        <source>--utm-zone belongs to --export-merged and --export-track.</source>
        <translation>--utm-zone patří k --export-merged a --export-track.</translation>
    </message>
    <message>
        <source>--mode, --size and --keep-proportions belong to --render.</source>
        <translation>--mode, --size a --keep-proportions patří k --render.</translation>
    </message>
    <message>
        <source>--map belongs to --render.</source>
        <translation>--map patří k --render.</translation>
    </message>
    <message>
        <source>--allow-save-filters belongs to the forms without a window.</source>
        <translation>--allow-save-filters patří k formám bez okna.</translation>
    </message>
    <message>
        <source>--export-merged needs --block=ID.</source>
        <translation>--export-merged potřebuje --block=ID.</translation>
    </message>
    <message>
        <source>--export-track needs --track=ID.</source>
        <translation>--export-track potřebuje --track=ID.</translation>
    </message>
    <message>
        <source>--track needs a whole number.</source>
        <translation>--track potřebuje celé číslo.</translation>
    </message>
    <message>
        <source>--chain is matching or merging.</source>
        <translation>--chain je matching nebo merging.</translation>
    </message>
    <message>
        <source>--mode is a number from 0 to 8.</source>
        <translation>--mode je číslo od 0 do 8.</translation>
    </message>
    <message>
        <source>--size is WIDTHxHEIGHT, for example 800x600.</source>
        <translation>--size je ŠÍŘKAxVÝŠKA, například 800x600.</translation>
    </message>
    <message>
        <source>--map needs an MBTiles file name.</source>
        <translation>--map potřebuje jméno souboru MBTiles.</translation>
    </message>
    <message>
        <source>%1 (see Pathweave --help)</source>
        <translation>%1 (viz Pathweave --help)</translation>
    </message>
    <message>
        <source>nothing to do</source>
        <translation>není co dělat</translation>
    </message>
    <message>
        <source>Threads that compute track outputs, matchings and merges (default: one per processor; 1: one after another, in order).</source>
        <translation>Vlákna, která počítají výstupy tras, přiřazování a slučování (výchozí: jedno na procesor; 1: jedno po druhém, v pořadí).</translation>
    </message>
</context>
<context>
    <name>EvaluationStatus</name>
    <message>
        <source>Zrušit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zastaví výpočet (Esc)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Filtrování %1/%2 …</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přiřazování %1/%2 …</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Slučování %1/%2 …</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>MapBackground</name>
    <message>
        <source>Mapa se kreslí jen v pohledu DxS (východ × sever).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mapa se nekreslí: trasy projektu nemají známou síť (zónu UTM).</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>MapController</name>
    <message>
        <source>Mapa pod trasami</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Jas mapy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zdroj mapy…</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>MapSourceDialog</name>
    <message>
        <source>Zdroj mapy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Webová mapa (dlaždice XYZ)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vlastní</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vrstva:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Adresa dlaždic:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Autoři mapy:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nejvyšší přiblížení:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor MBTiles (bez sítě)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vybrat…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor mapy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mapy MBTiles (*.mbtiles);;Všechny soubory (*)</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>MbtilesFile</name>
    <message>
        <source>Soubor mapy „%1“ neexistuje.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor mapy „%1“ nelze číst.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor mapy „%1“ není soubor MBTiles (databáze SQLite).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor mapy „%1“ je zkrácený: má jen %2 bajtů.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor mapy „%1“ je zkrácený: má %2 bajtů, databáze jich udává %3.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor mapy „%1“ nelze otevřít: chybí ovladač SQLite pro Qt.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor mapy „%1“ nelze otevřít: %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor mapy „%1“ nemá tabulku tiles.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor mapy „%1“ je poškozený: %2</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>MbtilesTileSource</name>
    <message>
        <source>Některé dlaždice souboru mapy „%1“ nejdou dekódovat; zůstávají prázdné.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ModelUndo</name>
    <message>
        <source>Změna parametru filtru</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>Pathweave</name>
    <message>
        <source>Oříznutí začátku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Plovoucí průmer</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Odstranění blizkých bodů</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Odstranění schodů</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uložení</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vyhlazení</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nedostatek paměti pro zjemnění trasy "%1" s krokem %2; trasa nebude zobrazena.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chyba</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zjemňování</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Standardní slučování</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Deformační přiřazování</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Křivky jsou pro deformační přiřazování příliš dlouhé: %1 × %2 bodů by potřebovalo %3 MB paměti, povoleno je nejvýše %4 MB. Odpovídající si části nebyly hledány. Zřeďte křivky filtrem (např. Odstranění blizkých bodů).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Aktivní filtry pro hledání odpovídajících si částí</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Aktivní filtry pro slučováni</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chybná konfigurace. Chybí nebo je špatná primární trasa či chybí filtry.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Konfigurace slučovacích bloků</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Záznamy křivek</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vytvoření souboru selhalo</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Otevření souboru selhalo</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor projektu je poškozený nebo neúplný (chyba na bajtu %1). Projekt nebyl načten.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor projektu obsahuje neznámý filtr „%1“. Projekt nebyl načten.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor projektu obsahuje filtr „%1“ na místě, kde má být %2. Projekt nebyl načten.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>filtr pro úpravu trasy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>filtr pro přiřazování</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>filtr pro slučování</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pro načtení projektu není dost paměti. Projekt nebyl načten.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zadejte celé číslo.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zadejte celé číslo od %1 do %2.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zadejte kladné celé číslo.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zadejte číslo.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zadejte číslo od %1 do %2.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Blok s číslem %1 v projektu není.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Trasa s číslem %1 v projektu není.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Na obrázek této velikosti není dost paměti.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Soubor %1 je jen pro čtení.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Složka %1 neexistuje.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Soubor</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uložit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Načíst</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ukončit program</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>&amp;Zobrazení</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zvětšit do celého okna</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zvětšit do celého okna se zachováním proporcí</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nedostatek paměti pro sloučení %1 bodů; sloučená trasa nebude zobrazena.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Oříznutí začátku trasy "%1" by trvalo příliš dlouho; trasa nebude zobrazena.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nedostatek paměti pro výpočet; výsledek nebude zobrazen ani uložen.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Výpočet nelze spustit, systém nepovolil další vlákno (%1).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smazat záznamy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přidání záznamů</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smazání záznamů</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>„%1“: primární trasa %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>„%1“: sekundární trasa %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mazané záznamy používají slučovací bloky:%1

Bloky o ně přijdou. Smazat je přesto?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nalezení souboru</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Barva záznamu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přidání filtru</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přesun filtru</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smazání filtru</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přidání bloku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smazání bloku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přejmenování bloku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Barva bloku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Filtr bloku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Primární trasa bloku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přidání sekundárních tras</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Odebrání sekundárních tras</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nastavit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zrušit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vybrat barvu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nastavení křivky</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vybrat</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Výběr filtru</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Filtr by zapisoval mimo složku projektu, a proto nic nezapíše: %1. Zápis povolí --allow-save-filters.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zapsán soubor "%1".</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nahoru</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Dolů</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přidat</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smazat</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Aktivní filtry</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nastavit trasu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uložit jako GPX</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nový projekt</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uložit jako…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Úpravy</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zpět</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Znovu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Najít soubor…</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přiblížit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Oddálit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nápověda</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Klávesy a myš</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>O programu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Jméno:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Filtr:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vybrat filtr</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nastavit filtr</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Hlavni:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vybrat křivku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vedlejší:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přidat křivku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smazat křivku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uložit výsledek</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Kvalita sloučení</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přepočitat</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přepočítat</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Jméno souboru</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Používat pouze cestu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ws=(Ks*|L1-L0|)/((1-Cs)*min{L0,L1}+Cs*max{LO,L1})</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Wb=ACP*(Velikost změny úhlu ve stupních)+ ZCP*(Přechod přes nulu?1:0)+TP*abs(dot(odchozí vektory)-1)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tyto soubory záznamů nebyly nalezeny:

%1

V okně „Záznamy křivek“ je lze najít příkazem „Najít soubor…“ (pravé tlačítko myši nebo nabídka Úpravy).</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Chybějící soubory</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Výběr křivky</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Záznam</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Bodů</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Přiřazeno</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Medián (m)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Sloučená trasa: délka %1 m, %2 bodů, rozptyl medián %3 m, 95 % %4 m</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Primární trasu „%1“ se nepodařilo načíst.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Primární trasa „%1“ nemá žádný bod.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Filtry pro hledání odpovídajících si částí nenechaly z primární trasy „%1“ žádný bod.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Filtry pro slučování nenechaly z primární trasy „%1“ žádný bod.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Varování</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1: %2 (rozsah %3 až %4)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Projekt obsahuje hodnoty parametrů, které dialog filtru nepřijme; zůstávají, jak jsou: %1.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ukládací filtry tohoto projektu by zapisovaly mimo jeho složku:

%1

Povolit jim zápis? Bez povolení nezapíší nic.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ukládací filtry</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Polohové přiřazování</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Robustní slučování</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Plovoucí průměr</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Odstranění blízkých bodů</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vyhlazování</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zjemnění</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ignorovat prvních x prvků:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mimimální délka úseku::</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Maximální vzdálenost od průměru:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Délka počátečního úseku:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Délka poloviny okna:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Minimální vzálenost:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Maximální vzdálenost</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vzdálenost</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Maximální velikost schodu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tlumení v D:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tlumeni v S:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Odchylka v D:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Odchylka v S:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Minimální počet tras v D:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Minimálni počet tras v S:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Penalta za změnu úhlu (ACP)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cs</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ks</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Minimální penalizované pootočení (MPT):</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Penalta za poototočeni (TP):</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Penalta za překročení nuly (ZCP):</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Maximální povolená změna:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Maximální vzdálenost bodů (m):</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Obvyklá odchylka přijímačů (m):</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Penalta za rozdílný postup (m):</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Použít časy záznamu</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Rozpoznat opačný směr</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Počet průchodů:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Práh Huberova odhadu:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Slučovat nadmořskou výšku</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Trasa nemá žádný bod.</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <source>Uložit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Neukládat</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Zrušit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ano</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Ne</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ViewTexts</name>
    <message>
        <source>Východ × sever (půdorys)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Sever × nadmořská výška</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Východ × nadmořská výška</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vzdálenost × sever</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vzdálenost × východ</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vzdálenost × nadmořská výška</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Poměrná vzdálenost × sever</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Poměrná vzdálenost × východ</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Poměrná vzdálenost × nadmořská výška</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Východ</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Sever</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Nadmořská výška</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Vzdálenost</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Poměrná vzdálenost</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Sloučená křivka</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Sloučená křivka: %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>… a další (%1)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 bod</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 body</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1 bodů</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1° s. š.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1° j. š.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1° v. d.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>%1° z. d.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Od značky %1, azimut %2°</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Na značce</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>XyzTileSource</name>
    <message>
        <source>Adresa musí začínat http:// nebo https:// a jménem serveru.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Adresa musí obsahovat {z}, {x} a {y}.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Některé dlaždice ze serveru %1 nejdou dekódovat; zůstávají prázdné.</source>
        <translation type="unfinished" />
    </message>
</context>
</TS>