// The demo food store: articles built from tables of departments, kinds,
// brands and sizes with a fixed-seed generator, so that every run gives the
// same store. Only the offer windows, the counters' year and the dates of the
// supplier orders follow the day of creation.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/data_folder.h"
#include "core/db/database.h"
#include "core/db/engine.h"
#include "core/db/paths.h"
#include "core/db/schema.h"
#include "core/vb/gs1.h"

namespace gw::app {
namespace {

namespace chr = std::chrono;

// splitmix64: small, fast and the same on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // Each call advances the state by a fixed step and then mixes it, so one seed always gives one
  // sequence. Adding, removing or reordering any random_ call in StoreBuilder shifts every value
  // drawn after it and changes the store.
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A value from 0 to n-1, taken as a remainder. n must be positive, so pick needs a non-empty
  // vector.
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // Both ends are included: between(70, 88) gives one of the 19 values from 70 to 88.
  int between(int low, int high) { return low + below(high - low + 1); }
  // True for that many of the 100 values of below(100): chance(15) is true when the draw is 0 to
  // 14.
  bool chance(int percent) { return below(100) < percent; }
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[below(static_cast<int>(items.size()))];
  }

 private:
  uint64_t state_;
};

// The only seed of the store; a different one gives different articles, codes, offers and stock.
constexpr uint64_t kSeed = 20260302;

// ---- The store's words -----------------------------------------------------

struct Kind {
  // The first word of every description built from this kind.
  const char* name;
  std::vector<const char*> variants;     // "" for none
  std::vector<const char*> sizes;        // smallest first; "" for loose goods
  int minCost, maxCost;                  // cents, for the smallest size
  std::vector<const char*> brands = {};  // replaces the department's brands
};

struct Department {
  const char* group;         // desgru
  int vat;                   // ivart: a rate below 50, a code from 50 up
  const char* unit;          // umart
  bool weighed;              // sold by weight under in-store codes
  int articles;              // at most: as many as its words make up to that
  int minMargin, maxMargin;  // percent of the sale price
  // Units per pack; each article of a non-weighed department draws one of them.
  std::vector<int> packs;
  std::vector<int> suppliers;  // indexes into kSuppliers
  // Used when the kind lists no brands of its own. An empty list, as in the weighed departments,
  // leaves every article without a brand.
  std::vector<const char*> brands;
  std::vector<Kind> kinds;
};

// Suppliers by index. The supplier code written to the databases is kFirstSupplierCode plus the
// index, so this order fixes both the codes and which supplier each Department::suppliers entry
// means.
const std::vector<const char*> kSuppliers = {
    "DISTRIBUZIONE ALIMENTARE SUD SRL",
    "F.LLI ROSSI INGROSSO SPA",
    "PASTIFICI RIUNITI CAMPANI SRL",
    "CONSERVE ITALIA DISTRIBUZIONE",
    "OLEIFICIO SANT'ANDREA SRL",
    "CASEIFICIO VALLE VERDE SCA",
    "CENTRALE DEL LATTE DI ROMA SPA",
    "SALUMIFICIO DEL MONTE SPA",
    "DOLCIARIA MERIDIONALE SRL",
    "TORREFAZIONE ADRIATICA SRL",
    "BEVANDE CENTRO ITALIA SRL",
    "CANTINE E BIRRE DELL'ADRIATICO",
    "SURGELATI ITALIA SPA",
    "DETERGENZA LOMBARDA SRL",
    "IGIENE CASA DISTRIBUZIONE SNC",
    "PET FOOD ITALIA SRL",
    "ORTOFRUTTA BIANCHI SNC",
    "CARNI SCELTE MARCHE SRL",
    "PANIFICIO LA SPIGA D'ORO",
    "DISTRIBUZIONE EDITORIALE SRL",
};
// With the 20 names above, supplier codes run from 101 to 120.
constexpr int kFirstSupplierCode = 101;

// The store's own brand, whose articles carry short EAN-8 codes.
constexpr const char* kStoreBrand = "VORSA";

// Built on the first call and then shared. The order of the departments fixes each one's block of
// article codes in StoreBuilder::addDepartment.
const std::vector<Department>& Departments() {
  static const std::vector<Department> departments = {
      {"PASTA",
       4,
       "PZ",
       false,
       160,
       18,
       30,
       {12, 20, 24},
       {2, 0, 1},
       {"DE CECCO", "BARILLA", "GAROFALO", "RUMMO", "VOIELLO", "DIVELLA", "LA MOLISANA", "VORSA"},
       {{"PASTA",
         {"SPAGHETTI", "SPAGHETTINI", "PENNE RIGATE", "PENNE LISCE", "FUSILLI", "RIGATONI",
          "LINGUINE", "FARFALLE", "ORECCHIETTE", "MEZZE MANICHE", "TORTIGLIONI", "PACCHERI",
          "BUCATINI", "DITALINI", "STELLINE", "CONCHIGLIE"},
         {"500G", "1KG"},
         45,
         95},
        {"PASTA INTEGRALE", {"SPAGHETTI", "PENNE", "FUSILLI"}, {"500G"}, 70, 120},
        {"PASTA ALL'UOVO",
         {"TAGLIATELLE", "FETTUCCINE", "PAPPARDELLE", "LASAGNE", "TAGLIOLINI"},
         {"250G", "500G"},
         90,
         160}}},
      {"RISO E FARINE",
       4,
       "PZ",
       false,
       80,
       18,
       30,
       {10, 12},
       {0, 1},
       {"SCOTTI", "GALLO", "CURTIRISO", "FLORIANI", "CAPUTO", "VORSA"},
       {{"RISO",
         {"CARNAROLI", "ARBORIO", "BASMATI", "PARBOILED", "ORIGINARIO", "VENERE", "ROMA"},
         {"500G", "1KG"},
         90,
         220},
        {"FARINA",
         {"TIPO 00", "TIPO 0", "MANITOBA", "INTEGRALE", "DI SEMOLA", "DI MAIS"},
         {"1KG"},
         55,
         120},
        {"POLENTA", {"ISTANTANEA", "BRAMATA"}, {"500G", "1KG"}, 80, 150}}},
      {"CONSERVE",
       4,
       "PZ",
       false,
       110,
       20,
       32,
       {12, 24},
       {3, 0},
       {"MUTTI", "CIRIO", "DE RICA", "LA DORIA", "VALFRUTTA", "STAR", "VORSA"},
       {{"PASSATA DI POMODORO", {"", "RUSTICA", "CON BASILICO"}, {"500G", "700G"}, 50, 110},
        {"POLPA DI POMODORO", {"FINE", "A PEZZETTONI"}, {"400G", "3X400G"}, 40, 80},
        {"PELATI", {"", "SAN MARZANO DOP"}, {"400G", "800G"}, 45, 110},
        {"CONCENTRATO DI POMODORO", {"DOPPIO", "TRIPLO"}, {"130G", "200G"}, 50, 90},
        {"CECI", {"LESSATI", "BIO"}, {"400G", "3X400G"}, 45, 90},
        {"FAGIOLI", {"BORLOTTI", "CANNELLINI", "NERI"}, {"400G", "3X400G"}, 45, 90},
        {"LENTICCHIE", {"LESSATE", "BIO"}, {"400G"}, 50, 95},
        {"PISELLI", {"FINI", "EXTRAFINI"}, {"400G"}, 50, 90},
        {"MAIS", {"DOLCE"}, {"160G", "3X160G"}, 45, 80}}},
      {"PESCE IN SCATOLA",
       10,
       "PZ",
       false,
       90,
       20,
       30,
       {12, 24, 48},
       {3, 1},
       {"RIO MARE", "CALLIPO", "NOSTROMO", "ASDOMAR", "MARUZZELLA", "VORSA"},
       {{"TONNO",
         {"ALL'OLIO D'OLIVA", "AL NATURALE", "IN OLIO EVO", "LEGGERO"},
         {"80G", "3X80G", "4X80G", "2X160G"},
         90,
         160},
        {"FILETTI D'ACCIUGA", {"ALL'OLIO", "PICCANTI"}, {"46G", "100G"}, 150, 300},
        {"SGOMBRO", {"ALL'OLIO", "AL NATURALE"}, {"125G", "3X125G"}, 110, 180},
        {"SALMONE", {"AL NATURALE", "AFFUMICATO"}, {"150G"}, 250, 380}}},
      {"OLIO E ACETO",
       4,
       "PZ",
       false,
       70,
       15,
       25,
       {6, 12},
       {4, 0},
       {"CARAPELLI", "MONINI", "BERTOLLI", "SASSO", "FARCHIONI", "DE CECCO", "L'ANTICO FRANTOIO",
        "VORSA"},
       {{"OLIO EXTRA VERGINE",
         {"", "CLASSICO", "FRUTTATO", "BIO", "100% ITALIANO"},
         {"500ML", "750ML", "1L"},
         350,
         600},
        {"OLIO D'OLIVA", {"", "CLASSICO", "DELICATO"}, {"1L"}, 400, 520},
        {"OLIO DI SEMI", {"GIRASOLE", "ARACHIDI", "MAIS", "VARI"}, {"1L"}, 130, 300},
        {"ACETO",
         {"DI VINO BIANCO", "DI VINO ROSSO", "DI MELE", "BALSAMICO DI MODENA"},
         {"250ML", "500ML", "1L"},
         60,
         300}}},
      {"LATTE E YOGURT",
       4,
       "PZ",
       false,
       110,
       18,
       28,
       {6, 12},
       {6, 5},
       {"GRANAROLO", "PARMALAT", "STERILGARDA", "MILA", "MUKKI", "YOMO", "MULLER", "VORSA"},
       {{"LATTE",
         {"INTERO", "PARZ. SCREMATO", "SCREMATO", "ALTA QUALITA'", "SENZA LATTOSIO", "UHT INTERO"},
         {"500ML", "1L"},
         55,
         110},
        {"YOGURT",
         {"BIANCO", "MAGRO", "ALLA FRAGOLA", "ALL'ALBICOCCA", "AI FRUTTI DI BOSCO", "GRECO",
          "ALLA VANIGLIA"},
         {"125G", "2X125G", "500G"},
         30,
         60},
        {"PANNA", {"DA CUCINA", "FRESCA", "SPRAY"}, {"200ML", "500ML"}, 60, 140},
        {"BURRO", {"", "SENZA LATTOSIO"}, {"125G", "250G"}, 110, 260}}},
      {"FORMAGGI",
       4,
       "PZ",
       false,
       90,
       20,
       32,
       {6, 10},
       {5, 1},
       {"GALBANI", "PARMAREGGIO", "BELGIOIOSO", "ZANETTI", "GRANAROLO", "NONNO NANNI", "VORSA"},
       {{"MOZZARELLA",
         {"", "FIOR DI LATTE", "LIGHT", "DI BUFALA"},
         {"125G", "3X100G", "250G"},
         60,
         200},
        {"PARMIGIANO REGGIANO", {"24 MESI", "30 MESI", "GRATTUGIATO"}, {"100G", "200G"}, 200, 380},
        {"GRANA PADANO", {"DOP", "GRATTUGIATO"}, {"100G", "200G"}, 180, 320},
        {"STRACCHINO", {"", "CLASSICO"}, {"100G", "250G"}, 90, 150},
        {"RICOTTA", {"VACCINA", "LIGHT"}, {"250G"}, 90, 140},
        {"MASCARPONE", {""}, {"250G", "500G"}, 130, 200},
        {"GORGONZOLA", {"DOLCE", "PICCANTE"}, {"150G"}, 150, 230}}},
      {"SALUMI",
       10,
       "PZ",
       false,
       100,
       22,
       34,
       {10},
       {7},
       {"CITTERIO", "FIORUCCI", "RIGAMONTI", "ROVAGNATI", "VILLANI", "NEGRONI", "BECHER", "VORSA"},
       {{"PROSCIUTTO COTTO", {"", "ALTA QUALITA'", "SCELTO"}, {"100G", "150G"}, 150, 260},
        {"PROSCIUTTO CRUDO", {"", "DI PARMA", "SAN DANIELE"}, {"80G", "100G"}, 200, 380},
        {"SALAME", {"MILANO", "NAPOLI", "UNGHERESE", "FELINO"}, {"100G"}, 150, 280},
        {"BRESAOLA", {"", "PUNTA D'ANCA"}, {"80G"}, 250, 400},
        {"SPECK", {"", "ALTO ADIGE"}, {"100G"}, 200, 320},
        {"WURSTEL", {"DI SUINO", "DI POLLO"}, {"250G", "3X100G"}, 90, 180},
        {"MORTADELLA", {"", "CON PISTACCHIO"}, {"100G"}, 110, 180}}},
      {"PANE E SOSTITUTI",
       4,
       "PZ",
       false,
       80,
       20,
       32,
       {10, 12, 20},
       {8, 0},
       {"MULINO BIANCO", "HARRY'S", "PAVESI", "GRISSIN BON", "VORSA"},
       {{"PAN BAULETTO", {"BIANCO", "INTEGRALE", "AI CEREALI"}, {"400G"}, 110, 170},
        {"PANCARRE'", {"BIANCO", "INTEGRALE", "SENZA CROSTA"}, {"400G", "800G"}, 100, 170},
        {"FETTE BISCOTTATE", {"CLASSICHE", "INTEGRALI", "DORATE"}, {"315G", "630G"}, 90, 150},
        {"CRACKERS",
         {"SALATI", "NON SALATI", "INTEGRALI", "AI CEREALI"},
         {"250G", "500G"},
         80,
         140},
        {"GRISSINI", {"TORINESI", "INTEGRALI", "AL SESAMO"}, {"125G", "250G"}, 70, 130},
        {"PIADINA", {"CLASSICA", "SFOGLIATA"}, {"3PZ", "5PZ"}, 90, 150}}},
      {"BISCOTTI E DOLCI",
       10,
       "PZ",
       false,
       140,
       20,
       32,
       {10, 12, 20},
       {8, 1},
       {"MULINO BIANCO", "PAVESI", "BALOCCO", "GENTILINI", "LAGO", "DORIA", "LOACKER", "VORSA"},
       {{"BISCOTTI",
         {"FROLLINI", "INTEGRALI", "AL CACAO", "AL BURRO", "SECCHI", "CON GOCCE", "AI CEREALI"},
         {"350G", "700G"},
         120,
         250},
        {"MERENDINE",
         {"AL CIOCCOLATO", "ALL'ALBICOCCA", "AL LATTE", "AL CACAO"},
         {"8PZ", "10PZ"},
         150,
         250},
        {"WAFER", {"NOCCIOLA", "CACAO", "LIMONE"}, {"45G", "175G"}, 60, 160},
        {"CIOCCOLATO",
         {"FONDENTE", "AL LATTE", "BIANCO", "ALLE NOCCIOLE"},
         {"100G", "3X100G"},
         90,
         180},
        {"CROSTATINE", {"ALBICOCCA", "CACAO", "CILIEGIA"}, {"6PZ", "10PZ"}, 150, 230},
        {"CREMA SPALMABILE", {"NOCCIOLA", "CACAO E NOCCIOLE"}, {"400G", "750G"}, 200, 380}}},
      {"CAFFE' E TE'",
       22,
       "PZ",
       false,
       90,
       18,
       28,
       {10, 20},
       {9, 0},
       {"LAVAZZA", "KIMBO", "ILLY", "SEGAFREDO", "PELLINI", "BORBONE", "VERGNANO", "VORSA"},
       {{"CAFFE'",
         {"MACINATO", "MOKA", "ESPRESSO", "DECAFFEINATO", "IN GRANI", "QUALITA' ORO", "CLASSICO"},
         {"250G", "2X250G", "4X250G", "1KG"},
         250,
         480},
        {"CAFFE' CAPSULE",
         {"ESPRESSO", "INTENSO", "DECAFFEINATO", "CREMOSO"},
         {"10PZ", "16PZ", "30PZ"},
         250,
         400},
        {"TE'",
         {"NERO", "VERDE", "ALLA PESCA", "AL LIMONE", "DETEINATO"},
         {"20 FILTRI", "50 FILTRI"},
         120,
         220,
         {"TWININGS", "LIPTON", "STAR", "VORSA"}},
        {"CAMOMILLA",
         {"SETACCIATA", "SOLUBILE"},
         {"20 FILTRI", "50 FILTRI"},
         110,
         200,
         {"BONOMELLI", "STAR", "VORSA"}},
        {"ORZO",
         {"SOLUBILE", "MACINATO"},
         {"120G", "500G"},
         150,
         260,
         {"ORZO BIMBO", "CRASTAN", "VORSA"}}}},
      {"ACQUA E BIBITE",
       22,
       "PZ",
       false,
       100,
       20,
       35,
       {1, 6},
       {10},
       {"SAN BENEDETTO", "SAN PELLEGRINO", "LEVISSIMA", "FERRARELLE", "ULIVETO", "SANT'ANNA",
        "ROCCHETTA", "VORSA"},
       {{"ACQUA",
         {"NATURALE", "FRIZZANTE", "LEGG. FRIZZANTE", "OLIGOMINERALE"},
         {"50CL", "1,5L", "6X50CL", "6X1,5L"},
         12,
         30},
        {"BIBITA",
         {"COLA", "ARANCIATA", "LIMONATA", "CHINOTTO", "TONICA", "GASSOSA"},
         {"33CL", "1,5L", "6X33CL"},
         30,
         80,
         {"COCA-COLA", "FANTA", "SPRITE", "SAN PELLEGRINO", "LURISIA", "VORSA"}},
        {"THE FREDDO",
         {"PESCA", "LIMONE"},
         {"50CL", "1,5L"},
         50,
         110,
         {"SAN BENEDETTO", "LIPTON", "ESTATHE'", "VORSA"}},
        {"SUCCO DI FRUTTA",
         {"PESCA", "PERA", "ALBICOCCA", "ACE", "ARANCIA ROSSA", "MIRTILLO"},
         {"3X200ML", "1L"},
         70,
         150,
         {"SANTAL", "YOGA", "SKIPPER", "DERBY BLUE", "VORSA"}}}},
      {"BIRRE E VINI",
       22,
       "PZ",
       false,
       90,
       20,
       32,
       {6, 12, 24},
       {11, 10},
       {"VORSA"},
       {{"BIRRA",
         {"LAGER", "DOPPIO MALTO", "ROSSA", "NON FILTRATA"},
         {"33CL", "66CL", "3X33CL"},
         50,
         150,
         {"PERONI", "MORETTI", "MENABREA", "ICHNUSA", "NASTRO AZZURRO", "FORST", "VORSA"}},
        {"VINO",
         {"ROSSO", "BIANCO", "ROSATO", "CHIANTI DOCG", "MONTEPULCIANO DOC", "LAMBRUSCO",
          "NERO D'AVOLA"},
         {"75CL", "1L", "1,5L"},
         180,
         700,
         {"TAVERNELLO", "ZONIN", "CAVIT", "SANTA CRISTINA", "CANTINA D'ABRUZZO", "VORSA"}},
        {"SPUMANTE",
         {"BRUT", "DOLCE", "PROSECCO DOC", "EXTRA DRY"},
         {"75CL"},
         400,
         1400,
         {"MARTINI", "FERRARI", "BERLUCCHI", "ZONIN", "VALDO"}}}},
      {"SURGELATI",
       10,
       "PZ",
       false,
       110,
       22,
       34,
       {10, 12},
       {12},
       {"FINDUS", "ORO SAGRA", "BUITONI", "VALFRUTTA", "VORSA"},
       {{"PISELLI", {"FINISSIMI", "PRIMAVERA"}, {"450G", "1KG"}, 110, 200},
        {"SPINACI", {"IN FOGLIA", "A CUBETTI"}, {"450G", "1KG"}, 100, 190},
        {"MINESTRONE", {"TRADIZIONALE", "12 VERDURE"}, {"750G"}, 150, 250},
        {"BASTONCINI DI MERLUZZO", {""}, {"10PZ", "18PZ"}, 200, 330},
        {"PIZZA",
         {"MARGHERITA", "PROSCIUTTO", "4 FORMAGGI", "DIAVOLA", "CAPRICCIOSA"},
         {"1PZ", "2PZ"},
         150,
         300},
        {"PATATE FRITTE", {"CLASSICHE", "STICK"}, {"750G", "1KG"}, 130, 220},
        {"GELATO",
         {"VANIGLIA", "CIOCCOLATO", "STRACCIATELLA", "NOCCIOLA", "PISTACCHIO"},
         {"500G", "750G"},
         200,
         350,
         {"ALGIDA", "SAMMONTANA", "MOTTA", "VORSA"}},
        {"CONO GELATO",
         {"CIOCCOLATO", "PANNA", "FIOR DI LATTE"},
         {"4PZ", "6PZ"},
         200,
         320,
         {"ALGIDA", "SAMMONTANA", "MOTTA"}}}},
      {"SNACK E PATATINE",
       10,
       "PZ",
       false,
       70,
       25,
       38,
       {12, 20},
       {8, 0},
       {"SAN CARLO", "PAI", "AMICA CHIPS", "PRINGLES", "CRIK CROK", "VORSA"},
       {{"PATATINE",
         {"CLASSICHE", "RUSTICHE", "ALLA PAPRIKA", "AL ROSMARINO", "LIGHT"},
         {"40G", "150G", "250G"},
         40,
         90},
        {"POPCORN", {"SALATI", "DOLCI"}, {"100G"}, 60, 110},
        {"ARACHIDI", {"TOSTATE", "SALATE"}, {"200G"}, 80, 140},
        {"TARALLI", {"CLASSICI", "AL FINOCCHIO", "ALLA CIPOLLA"}, {"250G"}, 80, 140}}},
      {"DETERSIVI",
       22,
       "PZ",
       false,
       90,
       22,
       35,
       {6, 12},
       {13, 14},
       {"DASH", "DIXAN", "AJAX", "SVELTO", "NELSEN", "CHANTECLAIR", "SOLE", "SMAC", "VORSA"},
       {{"DETERSIVO LAVATRICE", {"LIQUIDO", "POLVERE", "CAPSULE"}, {"20 LAV", "40 LAV"}, 350, 900},
        {"DETERSIVO PIATTI", {"LIMONE", "ACETO", "CLASSICO"}, {"1L"}, 90, 190},
        {"SGRASSATORE", {"UNIVERSALE", "MARSIGLIA", "LIMONE"}, {"600ML"}, 120, 230},
        {"AMMORBIDENTE", {"CLASSICO", "CONCENTRATO", "TALCO"}, {"1L", "2L"}, 120, 250},
        {"CANDEGGINA", {"DELICATA", "CLASSICA"}, {"2L"}, 80, 150},
        {"PAVIMENTI", {"LAVANDA", "MUSCHIO BIANCO", "MARSIGLIA"}, {"1L"}, 100, 200},
        {"LAVASTOVIGLIE", {"TUTTO IN 1", "LIMONE"}, {"26PZ", "40PZ"}, 350, 700}}},
      {"IGIENE PERSONA",
       22,
       "PZ",
       false,
       110,
       25,
       38,
       {6, 12},
       {14, 13},
       {"PALMOLIVE", "DOVE", "NIVEA", "COLGATE", "AZ", "MENTADENT", "NEUTRO ROBERTS",
        "FELCE AZZURRA", "VIDAL", "VORSA"},
       {{"SHAMPOO",
         {"CAPELLI NORMALI", "ANTIFORFORA", "NUTRIENTE", "DELICATO"},
         {"250ML", "400ML"},
         120,
         260},
        {"BAGNOSCHIUMA", {"CLASSICO", "IDRATANTE", "AL TALCO"}, {"500ML", "750ML"}, 120, 250},
        {"DENTIFRICIO",
         {"SBIANCANTE", "PROTEZIONE CARIE", "SENSITIVE"},
         {"75ML", "2X75ML"},
         90,
         200},
        {"SAPONE LIQUIDO", {"NEUTRO", "ALOE", "MARSIGLIA"}, {"250ML", "500ML"}, 80, 180},
        {"DEODORANTE", {"SPRAY", "ROLL-ON", "STICK"}, {"50ML", "150ML"}, 150, 280},
        {"SPAZZOLINO", {"MEDIO", "MORBIDO"}, {"1PZ", "2PZ"}, 80, 200}}},
      {"CARTA E CASA",
       22,
       "PZ",
       false,
       70,
       22,
       34,
       {6, 10},
       {14},
       {"SCOTTEX", "REGINA", "FOXY", "TEMPO", "CUKI", "DOMOPAK", "VORSA"},
       {{"CARTA IGIENICA", {"2 VELI", "3 VELI"}, {"4 ROTOLI", "8 ROTOLI", "12 ROTOLI"}, 150, 280},
        {"ASCIUGATUTTO", {"2 VELI", "3 VELI"}, {"2 ROTOLI", "4 ROTOLI"}, 120, 220},
        {"FAZZOLETTI", {"CLASSICI", "BALSAMICI"}, {"10PZ", "150 VELI"}, 90, 180},
        {"TOVAGLIOLI", {"BIANCHI", "COLORATI"}, {"50PZ", "100PZ"}, 70, 150},
        {"ALLUMINIO", {"", "ALTO"}, {"16M", "30M"}, 100, 200},
        {"PELLICOLA", {"TRASPARENTE"}, {"30M", "50M"}, 90, 180},
        {"SACCHETTI GELO", {"PICCOLI", "GRANDI"}, {"30PZ"}, 80, 150}}},
      {"ALIMENTI ANIMALI",
       22,
       "PZ",
       false,
       70,
       22,
       34,
       {12, 24},
       {15},
       {"FRISKIES", "WHISKAS", "PURINA ONE", "MONGE", "FELIX", "GOURMET", "VORSA"},
       {{"CIBO GATTO",
         {"MANZO", "POLLO", "TONNO", "SALMONE", "TACCHINO"},
         {"85G", "4X85G", "400G"},
         50,
         120},
        {"CIBO CANE", {"MANZO", "POLLO", "AGNELLO"}, {"400G", "1,5KG", "3KG"}, 90, 200},
        {"CROCCANTINI GATTO", {"POLLO", "SALMONE"}, {"400G", "1,5KG"}, 200, 400}}},
      {"DROGHERIA",
       10,
       "PZ",
       false,
       100,
       18,
       30,
       {10, 12, 20},
       {0, 1},
       {"VORSA"},
       {{"ZUCCHERO",
         {"SEMOLATO", "DI CANNA", "A VELO"},
         {"500G", "1KG"},
         60,
         120,
         {"ERIDANIA", "ITALIA ZUCCHERI", "VORSA"}},
        {"SALE",
         {"FINO", "GROSSO", "IODATO"},
         {"1KG"},
         25,
         60,
         {"ITALKALI", "GEMMA DI MARE", "VORSA"}},
        {"UOVA",
         {"FRESCHE", "BIOLOGICHE", "DA ALLEV. A TERRA"},
         {"6PZ", "10PZ"},
         120,
         220,
         {"AIA", "LE NATURELLE", "FATTORIE", "VORSA"}},
        {"MIELE",
         {"MILLEFIORI", "ACACIA", "CASTAGNO", "AGRUMI"},
         {"250G", "500G"},
         250,
         450,
         {"AMBROSOLI", "RIGONI", "VORSA"}},
        {"CONFETTURA",
         {"ALBICOCCHE", "FRAGOLE", "CILIEGIE", "PESCHE", "FRUTTI DI BOSCO"},
         {"340G"},
         120,
         250,
         {"ZUEGG", "RIGONI", "CIRIO", "VORSA"}},
        {"BRODO",
         {"DI CARNE", "VEGETALE", "DI POLLO"},
         {"10 DADI", "20 DADI"},
         80,
         160,
         {"STAR", "KNORR", "VORSA"}},
        {"MAIONESE",
         {"CLASSICA", "LIGHT"},
         {"225ML", "500ML"},
         100,
         220,
         {"CALVE'", "KRAFT", "VORSA"}}}},
      {"EDICOLA",
       74,
       "PZ",
       false,
       15,
       8,
       12,
       {1},
       {19},
       {},
       {{"QUOTIDIANO",
         {"CORRIERE DELLA SERA", "LA REPUBBLICA", "LA STAMPA", "IL MESSAGGERO",
          "GAZZETTA DELLO SPORT", "IL SOLE 24 ORE", "AVVENIRE", "IL RESTO DEL CARLINO"},
         {""},
         130,
         220},
        {"SETTIMANALE",
         {"TV SORRISI E CANZONI", "FAMIGLIA CRISTIANA", "DIPIU'", "OGGI", "CHI", "GENTE",
          "SETTIMANA ENIGMISTICA"},
         {""},
         150,
         300}}},
      {"ORTOFRUTTA",
       4,
       "KG",
       true,
       60,
       25,
       40,
       {1},
       {16},
       {},
       {{"MELE",
         {"GOLDEN", "FUJI", "RENETTE", "STARK", "GRANNY SMITH", "PINK LADY"},
         {"", "TRENTINO", "VALTELLINA"},
         90,
         180},
        {"PERE", {"WILLIAMS", "ABATE", "KAISER", "CONFERENCE"}, {"", "EMILIA"}, 120, 200},
        {"ARANCE", {"TAROCCO", "NAVEL", "VALENCIA"}, {"", "SICILIA"}, 80, 150},
        {"LIMONI", {""}, {"", "AMALFI", "SICILIA"}, 120, 220},
        {"BANANE", {""}, {"", "BIO"}, 90, 150},
        {"KIWI", {""}, {"", "LATINA"}, 130, 220},
        {"UVA", {"ITALIA", "BIANCA", "NERA"}, {""}, 150, 260},
        {"POMODORI",
         {"CILIEGINI", "DATTERINI", "RAMATI", "CUORE DI BUE", "SAN MARZANO"},
         {""},
         120,
         280},
        {"PATATE", {"GIALLE", "ROSSE", "NOVELLE"}, {""}, 50, 110},
        {"CIPOLLE", {"DORATE", "ROSSE DI TROPEA", "BIANCHE"}, {""}, 60, 160},
        {"CAROTE", {""}, {""}, 50, 100},
        {"ZUCCHINE", {"", "ROMANESCHE"}, {""}, 110, 220},
        {"MELANZANE", {"", "TONDE"}, {""}, 100, 200},
        {"PEPERONI", {"GIALLI", "ROSSI", "VERDI"}, {""}, 150, 280},
        {"FINOCCHI", {""}, {""}, 90, 160},
        {"CARCIOFI", {"ROMANESCHI", "SPINOSI"}, {""}, 200, 350},
        {"FRAGOLE", {""}, {""}, 300, 500},
        {"PESCHE", {"GIALLE", "NETTARINE"}, {""}, 150, 260}}},
      {"MACELLERIA",
       10,
       "KG",
       true,
       30,
       25,
       35,
       {1},
       {17},
       {},
       {{"BISTECCA", {"DI MANZO", "DI VITELLO", "DI SUINO"}, {""}, 900, 1800},
        {"FETTINE", {"DI MANZO", "DI VITELLO", "DI TACCHINO", "DI POLLO"}, {""}, 700, 1600},
        {"MACINATO", {"DI MANZO", "MISTO", "DI SUINO"}, {""}, 600, 1000},
        {"SPEZZATINO", {"DI MANZO", "DI VITELLO"}, {""}, 800, 1300},
        {"ARROSTO", {"DI VITELLO", "DI TACCHINO", "DI SUINO"}, {""}, 800, 1500},
        {"PETTO", {"DI POLLO", "DI TACCHINO"}, {""}, 700, 1100},
        {"COSCE", {"DI POLLO"}, {""}, 400, 700},
        {"ALI", {"DI POLLO"}, {""}, 300, 550},
        {"SALSICCIA", {"DI SUINO", "DI POLLO", "PICCANTE"}, {""}, 500, 900},
        {"COSTINE", {"DI SUINO"}, {""}, 500, 800},
        {"LONZA", {"DI SUINO"}, {""}, 600, 900},
        {"HAMBURGER", {"DI MANZO", "DI POLLO"}, {""}, 800, 1300}}},
      {"GASTRONOMIA",
       10,
       "KG",
       true,
       28,
       25,
       38,
       {1},
       {7, 5},
       {},
       {{"PROSCIUTTO COTTO", {"ALTA QUALITA'", "ARROSTO", "ALLE ERBE"}, {""}, 1000, 1700},
        {"PROSCIUTTO CRUDO", {"DI PARMA", "SAN DANIELE", "TOSCANO"}, {""}, 1600, 2600},
        {"MORTADELLA", {"BOLOGNA IGP", "CON PISTACCHIO"}, {""}, 800, 1300},
        {"SALAME", {"MILANO", "FELINO", "NAPOLI"}, {""}, 1200, 1900},
        {"PANCETTA", {"ARROTOLATA", "AFFUMICATA"}, {""}, 900, 1400},
        {"PARMIGIANO REGGIANO", {"24 MESI", "36 MESI"}, {""}, 1500, 2400},
        {"GRANA PADANO", {"DOP"}, {""}, 1200, 1700},
        {"PECORINO", {"ROMANO", "SARDO", "TOSCANO"}, {""}, 1200, 2000},
        {"PROVOLONE", {"DOLCE", "PICCANTE"}, {""}, 900, 1400},
        {"ASIAGO", {"FRESCO", "STAGIONATO"}, {""}, 900, 1500},
        {"OLIVE", {"VERDI", "NERE", "TAGGIASCHE"}, {""}, 600, 1500}}},
      {"PANETTERIA",
       4,
       "KG",
       true,
       12,
       30,
       45,
       {1},
       {18},
       {},
       {{"PANE",
         {"COMUNE", "INTEGRALE", "DI SEMOLA", "ALL'OLIO", "DI ALTAMURA DOP", "AI CEREALI"},
         {""},
         150,
         300},
        {"FOCACCIA", {"GENOVESE", "ALLA CIPOLLA", "AL ROSMARINO"}, {""}, 400, 700},
        {"PIZZA", {"BIANCA", "ROSSA"}, {""}, 400, 650}}},
  };
  return departments;
}

// The article under which every scale ticket ("99" code) is registered, and
// its one code: the prefix 990000000000 and its check digit.
constexpr int32_t kScaleArticle = 990000;
// Written by addScaleArticle as the only code of the scale article.
constexpr const char* kScaleCode = "9900000000004";

// ---- Codes -------------------------------------------------------------------

std::string Digits(long long value, int width) {
  // Left-pads with zeros up to width and never truncates: Digits(7, 3) is "007", while
  // Digits(12345, 3) stays "12345".
  std::string text = std::to_string(value);
  return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
}

std::string Ean13(std::string_view twelve) {
  // Callers build the twelve digits from fixed-width Digits pieces, for example "2", six digits
  // and "00000" in InStoreCode.
  return std::string(twelve) + gs1::CheckDigit(twelve);
}

// An EAN-8 as the store keeps it: left-padded with "0" to 13 characters.
std::string StoredEan8(std::string_view seven) {
  // Five zeros, the seven digits and their check digit make 13 characters, the same width as an
  // EAN-13 in the code tables.
  return "00000" + std::string(seven) + gs1::CheckDigit(seven);
}

// In-store code of a weighed article: "2", the six digits of its code, five
// digits of price or weight (zero here) and the check digit.
std::string InStoreCode(int32_t article) {
  // Example: article 310001 gives "2", "310001", "00000" and then the check digit of
  // "231000100000".
  return Ean13("2" + Digits(article, 6) + "00000");
}

// ---- The generated store ---------------------------------------------------

double Cents(double amount) {
  // Rounds to whole cents with std::round, halves away from zero: 1.234 becomes 1.23 and 0.0608
  // becomes 0.06.
  return std::round(amount * 100) / 100;
}
// Rounds to thousandths, the gram precision of weighed quantities kept in kilograms.
double Grams(double amount) {
  return std::round(amount * 1000) / 1000;
}

// One barcode of an article. The first code in Article::codes carries the stock counters in codean
// and is the line code of orders, returns and receipts.
struct Code {
  std::string ean;
  bool ownPrice = false;       // a multipack EAN that carries its own price
  std::string scaleCode = "";  // codbil, for weighed goods
};

// A special price and cost, read only when Article::hasOffer is set.
struct Offer {
  double price = 0, cost = 0;
  int startDay = 0, endDay = 0;  // days from the day of creation
};

// One generated article, written alike into each store database.
struct Article {
  int32_t code = 0;
  std::string description;
  std::string group, unit;
  int vat = 0;
  // Units per pack; stays 1 for weighed goods and for the scale article.
  int pack = 1;
  // Amounts in euros: the cost before VAT, the cost with VAT when vat is a rate, the shelf price,
  // and the margin as a percent of the price.
  double cost = 0, costVat = 0, price = 0, margin = 0;
  int supplier = 0;
  std::vector<Code> codes;
  bool hasOffer = false;
  Offer offer;
  // Quantities in units, or in kilograms to the gram for weighed goods.
  double inventoried = 0, bought = 0, returned = 0, sold = 0;
  int lastOrderPacks = 0;  // 0: never ordered
  // Text in YYYY-MM-DD and HH:MM:SS form. Both stay empty unless lastOrderPacks is set, and an
  // empty value is written as null.
  std::string lastOrderDate, lastOrderTime;

  // Rounded to the gram, so that the floating sums of weighed quantities land on whole grams.
  double stock() const { return Grams(inventoried + bought - returned - sold); }
};

// A shelf price ending in 9 cents, at least the amount.
double ShelfPrice(double amount) {
  // Rounds up to the next tenth, then takes one cent off: 1.234 gives 13 tenths and so 1.29. The
  // small epsilon keeps an amount that sits on a tenth, but is computed a hair above it, from
  // moving up to the next tenth.
  double tenths = std::ceil(amount * 10 - 1e-9);
  // Never below 0.19: an amount of 0.05 gives 1 tenth, which is 0.09, and is raised to 0.19.
  return std::max(0.19, (tenths * 10 - 1) / 100);
}

uint32_t NameHash(std::string_view text) {
  // XORs in each byte and then multiplies, wrapping at 32 bits. A brand or kind name therefore
  // maps to the same supplier on every platform.
  uint32_t hash = 2166136261u;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

// Joins the non-empty words with single spaces: {"PASTA", "", "FUSILLI", "500G"} gives "PASTA
// FUSILLI 500G". This lets "" stand for a missing brand, variant or size.
std::string Join(std::initializer_list<std::string_view> words) {
  std::string out;
  for (std::string_view word : words) {
    if (word.empty()) continue;
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

std::string FixedDate(int dayOffset) {
  // Counts from a fixed base day, not from today, so the last-order dates in articolo are the same
  // on every run.
  chr::sys_days day = chr::sys_days(chr::year{2026} / chr::January / 5) + chr::days(dayOffset);
  chr::year_month_day ymd(day);
  char text[32];  // wide enough for any year an int holds
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

// Turns the department tables and the seeded Random into the store's articles. build moves
// articles_ out, so each builder yields its store once.
class StoreBuilder {
 public:
  // Every builder starts from kSeed, so every build gives the same articles.
  StoreBuilder() : random_(kSeed) {}

  // Builds the departments in table order and adds the scale article last, all drawing from the
  // one random_ in turn.
  std::vector<Article> build() {
    const auto& departments = Departments();
    for (size_t d = 0; d < departments.size(); ++d) addDepartment(departments[d], d);
    addScaleArticle();
    return std::move(articles_);
  }

 private:
  void addDepartment(const Department& department, size_t index) {
    // Each department owns a block of 10,000 codes: index 0 starts after 100000 and index 3 after
    // 130000. The first PASTA article is therefore 100001.
    int32_t next = static_cast<int32_t>(100000 + 10000 * index);
    int made = 0;
    // Stops once department.articles are made, or after forty times as many attempts. Duplicate or
    // overlong descriptions are thrown away, and a small table of words can run out.
    for (int attempt = 0; made < department.articles && attempt < department.articles * 40;
         ++attempt) {
      const Kind& kind = random_.pick(department.kinds);
      const auto& brands = kind.brands.empty() ? department.brands : kind.brands;
      // 8 in 100 articles go without a brand, and so do all of them when no brand list applies.
      // Because || stops early, chance and pick are drawn only when they are needed.
      std::string brand = brands.empty() || random_.chance(8) ? "" : random_.pick(brands);
      std::string variant = random_.pick(kind.variants);
      int sizeIndex = random_.below(static_cast<int>(kind.sizes.size()));
      std::string size = kind.sizes[sizeIndex];
      std::string description = Join({kind.name, brand, variant, size});
      // Descriptions stay unique across the whole store and no longer than 35 characters. A
      // rejected attempt has still drawn from random_ and still counts toward the attempt limit.
      if (description.size() > 35 || !descriptions_.insert(description).second) continue;

      Article article;
      // Codes go up only for accepted articles, so they stay consecutive within the block.
      article.code = ++next;
      article.description = description;
      article.group = department.group;
      article.vat = department.vat;
      article.unit = department.unit;
      // A size that starts with a digit and holds an X, such as "3X400G" or "6X1,5L", marks a
      // multipack sold in the unit CF.
      if (!size.empty() && size.find('X') != std::string::npos && std::isdigit(size[0]))
        article.unit = "CF";
      // Weighed goods are sold one at a time by weight, so they draw no pack size.
      article.pack = department.weighed ? 1 : random_.pick(department.packs);
      int baseCents = random_.between(kind.minCost, kind.maxCost);
      // Each step up the size list adds 90% of the base: a base of 80 cents at size index 1 gives
      // 0.80 × 1.9 = 1.52.
      article.cost = Cents(baseCents * (1 + 0.9 * sizeIndex) / 100.0);
      // A rate below 50 adds VAT rounded to cents: 1.52 at 4% adds 0.06 and gives 1.58. A code
      // from 50 up leaves costVat equal to cost.
      article.costVat = article.vat < 50
                            ? Cents(article.cost + Cents(article.cost * article.vat / 100.0))
                            : article.cost;
      int margin = random_.between(department.minMargin, department.maxMargin);
      // Marks up costVat so that the margin is that share of the price, then rounds to a shelf
      // price: 1.10 at 25% gives 1.4667 and then 1.49.
      article.price = ShelfPrice(article.costVat * 100.0 / (100 - margin));
      // The margin reached after rounding: (1.49 − 1.10) / 1.49 × 100 gives 26.17.
      article.margin = Cents((article.price - article.costVat) / article.price * 100);
      const auto& suppliers = department.suppliers;
      // The brand, or the kind name when there is no brand, picks one of the department's
      // suppliers. All articles of one brand in a department therefore share a supplier.
      article.supplier = suppliers[NameHash(brand.empty() ? kind.name : brand) % suppliers.size()];
      // Codes, offer and stock are drawn in this order; swapping them changes every later value of
      // the store.
      addCodes(article, brand, department.weighed);
      addOffer(article, department.weighed);
      addStock(article, department.weighed);
      articles_.push_back(std::move(article));
      ++made;
    }
  }

  void addCodes(Article& article, const std::string& brand, bool weighed) {
    if (weighed) {
      // Weighed goods get only their in-store code, with the six-digit article code as scale code:
      // article 310001 has scale code "310001".
      article.codes.push_back({InStoreCode(article.code), false, Digits(article.code, 6)});
      return;
    }
    // Store-brand articles get short codes from "8010000" upward, numbered in creation order
    // across all departments.
    if (brand == kStoreBrand)
      article.codes.push_back({StoredEan8("80" + Digits(10000 + storeBrandItems_++, 5))});
    else
      article.codes.push_back({brandEan(brand)});
    // Only packs of more than one unit can get, 12 times in 100, a second EAN-13 of the same brand
    // that carries its own price for the whole pack.
    if (article.pack > 1 && random_.chance(12)) article.codes.push_back({brandEan(brand), true});
    // 4 in 100 articles get one more short code, from the separate series that starts at
    // "8050000".
    if (random_.chance(4))
      article.codes.push_back({StoredEan8("80" + Digits(50000 + oldItems_++, 5))});
  }

  // The next EAN-13 of a brand: "80", a company number of five digits and an
  // item number of five digits.
  std::string brandEan(const std::string& brand) {
    // Brands are numbered as they first appear. The empty brand is a key like any other, so
    // unbranded goods share one company number.
    auto [it, added] = brandItems_.try_emplace(brand, 0);
    // Assigned once per brand, in steps of 331: the first brand gets 12000 and the next 12331. The
    // size is read before the new entry is added, because C++17 evaluates the right side of an
    // assignment first.
    if (added) brandCompany_[brand] = 12000 + 331 * static_cast<int>(brandCompany_.size());
    // A brand's item numbers start at 101: the first code of the first brand is "80", "12000",
    // "00101" and its check digit.
    return Ean13("80" + Digits(brandCompany_[brand], 5) + Digits(101 + it->second++, 5));
  }

  void addOffer(Article& article, bool weighed) {
    // Weighed goods and VAT codes from 50 up never get an offer; 15 in 100 of the other articles
    // do. The chance is drawn only when neither of the first two conditions holds.
    if (weighed || article.vat >= 50 || !random_.chance(15)) return;
    article.hasOffer = true;
    Offer& offer = article.offer;
    // 70 to 88% of the price, rounded to a shelf price.
    offer.price = ShelfPrice(article.price * random_.between(70, 88) / 100.0);
    // ShelfPrice rounds up, so the result can reach the full price. A price of 0.19 discounted
    // still floors at 0.19, and the offer then becomes 0.09.
    if (offer.price >= article.price) offer.price = Cents(article.price - 0.10);
    offer.cost = Cents(article.cost * random_.between(80, 95) / 100.0);
    // 60 in 100 offers are running today, 25 have ended and 15 start later. Today::text turns the
    // day numbers into dates counted from the day of creation.
    int kind = random_.below(100);
    if (kind < 60) {  // running
      offer.startDay = -random_.between(0, 10);
      offer.endDay = random_.between(0, 14);
    } else if (kind < 85) {  // expired
      // Ended 1 to 30 days ago, after lasting 7 to 14 days.
      offer.endDay = -random_.between(1, 30);
      offer.startDay = offer.endDay - random_.between(7, 14);
    } else {  // not yet started
      offer.startDay = random_.between(1, 10);
      offer.endDay = offer.startDay + random_.between(7, 14);
    }
  }

  void addStock(Article& article, bool weighed) {
    // Weighed quantities are drawn as whole grams and scaled to kilograms: between(0, 40000) ×
    // 0.001 gives an inventory of 0 to 40 kg.
    double unit = weighed ? 0.001 : 1;
    auto amount = [&](int low, int high) {
      return weighed ? Grams(random_.between(low * 1000, high * 1000) * unit)
                     : random_.between(low, high);
    };
    article.inventoried = amount(0, 40);
    article.bought = amount(0, 60);
    // 5 in 100 articles have 1 to 2 units, or kilograms, returned.
    article.returned = random_.chance(5) ? amount(1, 2) : 0;
    double available = article.inventoried + article.bought - article.returned;
    // Sells 0 to 90% of what is available, rounded down to whole units or grams: 25 units at 50%
    // sell 12.
    article.sold = available > 0
                       ? Grams(std::floor(available * random_.between(0, 90) / 100 / unit) * unit)
                       : 0;
    // One in five non-weighed articles gets a last order of 1 to 10 packs. It is dated 0 to 60
    // days after FixedDate's base day, at a time from 06:00:00 to 11:59:59.
    if (!weighed && random_.chance(20)) {
      article.lastOrderPacks = random_.between(1, 10);
      article.lastOrderDate = FixedDate(random_.between(0, 60));
      article.lastOrderTime = Digits(random_.between(6, 11), 2) + ":" +
                              Digits(random_.between(0, 59), 2) + ":" +
                              Digits(random_.between(0, 59), 2);
    }
  }

  // The article that every scale ticket of WriteReceipts is sold under. It has no cost, price,
  // stock or offer.
  void addScaleArticle() {
    Article article;
    article.code = kScaleArticle;
    article.description = "ARTICOLI PESATI BILANCIA";
    article.group = "BILANCIA";
    article.unit = "PZ";
    article.vat = 10;
    // Index 16 of kSuppliers, the same supplier that ORTOFRUTTA draws from.
    article.supplier = 16;
    article.codes.push_back({kScaleCode});
    articles_.push_back(std::move(article));
  }

  // The only source of randomness in the builder; every draw comes from it in call order.
  Random random_;
  std::vector<Article> articles_;
  // Every description made so far, in any department, so that none repeats.
  std::set<std::string> descriptions_;
  // For each brand: the next item number, and the five-digit company number used in its EAN-13
  // codes.
  std::map<std::string, int> brandItems_, brandCompany_;
  // The next numbers of the store-brand short codes and of the extra short codes in addCodes.
  int storeBrandItems_ = 0, oldItems_ = 0;
};

// ---- Writing ---------------------------------------------------------------

struct Today {
  // The local calendar day at creation. Offer dates, the counters' year and this year's order
  // dates are counted from it.
  chr::sys_days day;
  int year() const { return static_cast<int>(chr::year_month_day(day).year()); }
  // The day that many days away, as YYYY-MM-DD: an offset of -3 gives three days ago.
  std::string text(int offset = 0) const {
    chr::year_month_day ymd(day + chr::days(offset));
    char out[32];  // wide enough for any year an int holds
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return out;
  }
  // A day this many days back, but not before the first of January.
  std::string textThisYear(int daysBack) const {
    // Clamps so that a date of this year never falls in the previous year. On the third day of the
    // year, daysBack 6 is cut to 2 and gives the first of January.
    chr::sys_days first = chr::sys_days(chr::year{year()} / chr::January / 1);
    int back = std::min<int>(daysBack, static_cast<int>((day - first).count()));
    return text(-back);
  }
};

// Reads the current time as a local calendar date with POSIX localtime_r and keeps only the year,
// month and day.
Today LocalToday() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {chr::sys_days(chr::year{local.tm_year + 1900} /
                        chr::month{static_cast<unsigned>(local.tm_mon + 1)} /
                        chr::day{static_cast<unsigned>(local.tm_mday)})};
}

// A prepared INSERT of named fields of a declared table.
class Inserter {
 public:
  // Checks the table and each field against the declared schema before any SQL is prepared. A
  // misspelled name therefore throws std::logic_error at once, not at the first row.
  Inserter(db::Connection& connection, std::string_view table,
           std::initializer_list<std::string_view> fields)
      : count_(fields.size()) {
    const db::TableDef* def = db::FindTable(table);
    if (!def) throw std::logic_error("tabella non dichiarata: " + std::string(table));
    std::string names, marks;
    for (std::string_view field : fields) {
      if (!def->field(field))
        throw std::logic_error("campo non dichiarato: " + std::string(table) + "." +
                               std::string(field));
      names += (names.empty() ? "\"" : ", \"") + std::string(field) + "\"";
      marks += marks.empty() ? "?" : ", ?";
    }
    // The SQL uses the declared name def->name, double-quotes every name and has one ? per field,
    // in the order given.
    statement_ = connection.prepare("INSERT INTO \"" + std::string(def->name) + "\" (" + names +
                                    ") VALUES (" + marks + ")");
  }

  // Values bind by position to the fields given to the constructor, starting at 1. The statement
  // is stepped once and then reset, so the same prepared INSERT serves every row.
  void add(std::initializer_list<Value> values) {
    // Checked before anything is bound, so a wrong count leaves the statement untouched.
    if (values.size() != count_) throw std::logic_error("numero di valori errato");
    int index = 0;
    for (const Value& value : values) statement_->bind(++index, value);
    statement_->step();
    statement_->reset();
  }

 private:
  size_t count_;
  std::shared_ptr<db::Statement> statement_;
};

// Holds a BEGIN for its whole lifetime. Unless commit runs, the destructor rolls back, so an
// exception while writing one store leaves that store's database as it was.
class Transaction {
 public:
  explicit Transaction(db::Connection& connection) : connection_(connection) {
    connection_.execute("BEGIN");
  }
  ~Transaction() {
    if (!committed_) {
      try {
        connection_.execute("ROLLBACK");
      } catch (const db::Error&) {
        // Nothing left to roll back.
      }
    }
  }
  // Not copyable, so only one object ever ends the transaction.
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // committed_ is set only after COMMIT returns. If COMMIT throws, the destructor still tries a
  // ROLLBACK.
  void commit() {
    connection_.execute("COMMIT");
    committed_ = true;
  }

 private:
  db::Connection& connection_;
  bool committed_ = false;
};

// True when the table has no row. Each writer checks this per table, so a table that already holds
// data is never filled a second time.
bool IsEmpty(db::Connection& connection, std::string_view table) {
  // The table name is pasted into the SQL inside quotes; the callers pass only literal names.
  auto statement = connection.prepare("SELECT 1 FROM \"" + std::string(table) + "\" LIMIT 1");
  bool empty = !statement->step();
  statement->reset();
  return empty;
}

// An empty string is stored as null, as for the order date of an article never ordered and the
// scale code of a non-weighed code.
Value TextOrNull(const std::string& text) {
  return text.empty() ? Value() : Value(text);
}

// Cuts or pads with spaces to exactly width: Padded("ABC", 5) is "ABC  ".
std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text.substr(0, width)
                              : text + std::string(width - text.size(), ' ');
}

// Fills the four article tables of one store database, each only while it is empty. The same
// articles and the same day go into every store.
void WriteArticles(db::Connection& c, const std::vector<Article>& articles, const Today& today) {
  if (IsEmpty(c, "articolo")) {
    Inserter row(c, "articolo",
                 {"codart", "desart", "imbart", "przart", "ivart", "umart", "desgru", "quantiuo",
                  "colliuo", "datauo", "orauo"});
    for (const Article& a : articles) {
      // Articles never ordered store null in both quantiuo and colliuo.
      bool ordered = a.lastOrderPacks > 0;
      row.add({a.code, a.description, a.pack, a.cost, a.vat, a.unit, a.group,
               ordered ? Value(a.lastOrderPacks) : Value(),
               ordered ? Value(a.lastOrderPacks) : Value(), TextOrNull(a.lastOrderDate),
               TextOrNull(a.lastOrderTime)});
    }
  }
  if (IsEmpty(c, "listi01")) {
    Inserter row(c, "listi01",
                 {"codart", "codafo", "desart", "desfor", "desgru", "umart",  "imbart", "ivart",
                  "cofart", "przart", "cosiva", "przpub", "marg",   "przsal", "cosoff", "data1",
                  "data2",  "cosmp",  "qinv",   "qacq",   "qres",   "qven",   "qgia",   "valgia"});
    for (const Article& a : articles) {
      double stock = a.stock();
      const Offer& o = a.offer;
      // codafo is the code padded to nine digits, so 100001 gives "000100001". The cost fills
      // cofart, przart and cosmp alike. Without an offer, przsal and cosoff are 0 and both dates
      // are null. valgia is stock times cost: 12 units at 1.52 give 18.24.
      row.add({a.code,
               Digits(a.code, 9),
               a.description,
               kSuppliers[a.supplier],
               a.group,
               a.unit,
               a.pack,
               a.vat,
               a.cost,
               a.cost,
               a.costVat,
               a.price,
               a.margin,
               a.hasOffer ? Value(o.price) : Value(0.0),
               a.hasOffer ? Value(o.cost) : Value(0.0),
               a.hasOffer ? Value(today.text(o.startDay)) : Value(),
               a.hasOffer ? Value(today.text(o.endDay)) : Value(),
               a.cost,
               a.inventoried,
               a.bought,
               a.returned,
               a.sold,
               stock,
               Cents(stock * a.cost)});
    }
  }
  // The stock here is the same figure written as qgia in listi01.
  if (IsEmpty(c, "articoli")) {
    Inserter row(c, "articoli", {"codart", "desart", "imbart", "cgia"});
    for (const Article& a : articles) row.add({a.code, a.description, a.pack, a.stock()});
  }
  if (IsEmpty(c, "codean")) {
    Inserter row(c, "codean",
                 {"eanare", "codare", "desart", "aggi", "prezzo", "pezzix", "prezzox", "codbil",
                  "eres", "einv", "eacq", "even", "egia"});
    for (const Article& a : articles) {
      // One row per code, so an article with both a multipack code and an extra short code gets
      // three rows.
      for (size_t i = 0; i < a.codes.size(); ++i) {
        const Code& code = a.codes[i];
        // Only the first code carries the stock counters and the others hold 0, so each quantity
        // appears once per article.
        bool first = i == 0;
        double stock = a.stock();
        // A code with its own price is flagged "A" and gets the unit price, the pack size and the
        // pack price: a pack of 6 at 1.49 gives 8.94.
        row.add({code.ean, a.code, a.description, code.ownPrice ? Value("A") : Value(),
                 code.ownPrice ? Value(a.price) : Value(), code.ownPrice ? Value(a.pack) : Value(),
                 code.ownPrice ? Value(Cents(a.pack * a.price)) : Value(),
                 TextOrNull(code.scaleCode), first ? a.returned : 0.0, first ? a.inventoried : 0.0,
                 first ? a.bought : 0.0, first ? a.sold : 0.0, first ? stock : 0.0});
      }
    }
  }
}

// Fills the tables that every store database gets. supplierOrders and returnNotes become this
// year's last numbers of the OF and RF series, and are 0 for the stores without orders or returns.
void WriteStoreTables(db::Connection& c, const char* storeName, const char* invoiceCode,
                      int supplierOrders, int returnNotes, const Today& today) {
  if (IsEmpty(c, "clienti")) {
    // The store itself, as client 1 with its own invoice code.
    Inserter(c, "clienti", {"codcliente", "dsccliente", "codfat"}).add({1, storeName, invoiceCode});
  }
  if (IsEmpty(c, "fornitori")) {
    Inserter row(c, "fornitori", {"codfornitore", "dscfornitore"});
    // Code 101 plus the index, matching the kFirstSupplierCode + supplier used by orders and
    // returns.
    for (size_t i = 0; i < kSuppliers.size(); ++i)
      row.add({kFirstSupplierCode + static_cast<int>(i), kSuppliers[i]});
  }
  if (IsEmpty(c, "tipodoc")) {
    Inserter row(c, "tipodoc", {"coddoc", "numeratore", "dscdoc"});
    row.add({"INVENTARIO", "IN", "INVENTARIO DI MAGAZZINO"});
    row.add({"CASSONETTO", "CA", "DISTRUZIONE MERCE"});
    row.add({"ROTTAMAZIONE", "RO", "ROTTAMAZIONE MERCE"});
    row.add({"SCARTI", "SC", "SCARTI DI MERCE"});
    row.add({"AUTOCONSUMO", "AU", "AUTOCONSUMO"});
    row.add({"DDTRESFOR", "RF", "DDT RESO A FORNITORE"});
    row.add({"CARICO", "CA", "RICEVIMENTO MERCI"});
  }
  if (IsEmpty(c, "numeri")) {
    Inserter row(c, "numeri", {"codutente", "tipo", "anno", "ultnum"});
    // Each other series starts at 0 for today's year.
    for (const char* series : {"IN", "CA", "RO", "SC", "AU"}) row.add({1, series, today.year(), 0});
    row.add({1, "RF", today.year(), returnNotes});
    row.add({1, "OF", today.year(), supplierOrders});
  }
}

// A confirmed supplier order, to the supplier of the first article of a
// department, with every third of that supplier's articles.
struct SupplierOrder {
  const char* group;  // the department
  // The number of lines to write. Fewer are written when the supplier has too few articles.
  int lines;
  int received;             // lines already received ("C")
  int removed;              // lines removed from the order ("E"), after the received ones
  int daysBack;             // order date
  const char* state = " ";  // fl1ts: " " open, "A" marked, "E" closed
  int lastYear = 0;         // the number of an order of last year (December)
};

// The supplier of the pasta has an open order, a closed one and one of last
// year, which the list shows but does not open.
// clang-format off
const std::vector<SupplierOrder> kSupplierOrders = {
    {"PASTA",          8, 3, 0,  6},
    {"ACQUA E BIBITE", 5, 0, 0,  3},
    {"DETERSIVI",      6, 0, 1,  1, "A"},
    {"PASTA",          4, 4, 0, 40, "E"},
    {"PASTA",          3, 3, 0,  0, " ", 57},
};
// clang-format on

int OrdersThisYear() {
  // Counts the orders with lastYear 0, which are this year's: four of the five in kSupplierOrders.
  int count = 0;
  for (const SupplierOrder& order : kSupplierOrders) count += order.lastYear == 0;
  return count;
}

// Returns the supplier of the department's first article in build order. Throws std::logic_error
// when the department made no article.
int SupplierOf(const std::vector<Article>& articles, std::string_view group) {
  for (const Article& a : articles)
    if (a.group == group) return a.supplier;
  throw std::logic_error("reparto senza articoli: " + std::string(group));
}

// Writes the orders in kSupplierOrders, with their lines, to the working database. It does so only
// when testao and ordini are both empty, so the two tables stay in step.
void WriteSupplierOrders(db::Connection& c, const std::vector<Article>& articles,
                         const Today& today) {
  if (!IsEmpty(c, "testao") || !IsEmpty(c, "ordini")) return;
  Inserter header(c, "testao",
                  {"codutente", "anno", "numero", "dataor", "dscfornitore", "codfor", "codlis",
                   "fl1ts", "fl2ts", "fl3ts", "dataco", "tipodoc"});
  Inserter line(
      c, "ordini",
      {"codutente", "bannoc", "bnumer",   "bns",    "bdator", "articoli", "unitam",      "imballo",
       "costob",    "costof", "quantita", "colli",  "quanci", "collic",   "descrizione", "iva",
       "desgru",    "eanrig", "tipmov",   "totrig", "bflag1", "lotto"});
  int thisYear = 0;
  for (const SupplierOrder& order : kSupplierOrders) {
    // An order of last year keeps its own number and is dated -12-15 of the previous year. The
    // others are numbered 1, 2, 3 and 4 in list order.
    const int year = order.lastYear ? today.year() - 1 : today.year();
    const int number = order.lastYear ? order.lastYear : ++thisYear;
    int supplier = SupplierOf(articles, order.group);
    // daysBack is clamped to the first of the year, so a current order is never dated in the
    // previous year.
    std::string date =
        order.lastYear ? Digits(year, 4) + "-12-15" : today.textThisYear(order.daysBack);
    // The order date also goes into dataco, and the supplier code is kFirstSupplierCode plus the
    // supplier's index.
    header.add({1, year, number, date, kSuppliers[supplier], kFirstSupplierCode + supplier, "01",
                order.state, "O", "N", date, "ORDFOR"});
    int bns = 0;
    int seen = 0;
    for (const Article& a : articles) {
      if (bns == order.lines) break;
      // Because || stops on a mismatch, seen counts only this supplier's articles. The supplier's
      // 1st, 4th, 7th and following articles are taken.
      if (a.supplier != supplier || seen++ % 3 != 0) continue;
      ++bns;
      int packs = 1 + (bns * 7) % 5;
      double quantity = a.pack * packs;
      bool received = bns <= order.received;
      bool removed = !received && bns <= order.received + order.removed;
      line.add({1,
                year,
                number,
                bns,
                date,
                a.code,
                a.unit,
                a.pack,
                a.cost,
                a.cost,
                quantity,
                quantity,
                received ? quantity : 0.0,
                received ? packs : 0,
                Padded(a.description, 35),
                a.vat,
                a.group,
                a.codes.front().ean,
                "AR",
                Cents(quantity * a.cost),
                received  ? Value("C")
                : removed ? Value("E")
                          : Value(),
                received ? Value("L" + Digits(today.year() % 100, 2) + Digits(4100 + bns, 5))
                         : Value()});
    }
  }
}

// ---- Returns to suppliers ------------------------------------------------

// The drinks supplier has goods waiting to go back as working return
// lines; the detergents supplier has a return note of the year that the
// back office has not registered yet, so new returns are appended to it.
constexpr const char* kReturnsWaiting = "ACQUA E BIBITE";
constexpr const char* kReturnNoteOpen = "DETERSIVI";
// The number of the one return note written, which is also the last RF number in the working
// store's counters.
constexpr int kReturnNotes = 1;

// Writes returns to the working database only when resi, reste and resmo are all empty.
void WriteSupplierReturns(db::Connection& c, const std::vector<Article>& articles,
                          const Today& today) {
  if (!IsEmpty(c, "resi") || !IsEmpty(c, "reste") || !IsEmpty(c, "resmo")) return;
  const int waiting = SupplierOf(articles, kReturnsWaiting);
  Inserter work(c, "resi",
                {"codcasa", "eanrig", "descrizione", "unitam", "prezzo", "colli", "quantita",
                 "imballo", "iva", "desfor", "codfor", "desgru"});
  int lines = 0;
  for (const Article& a : articles) {
    if (a.supplier != waiting) continue;
    // At most three working lines, with 1, 2 and 3 packs.
    if (++lines > 3) break;
    work.add({a.code, a.codes.front().ean, Padded(a.description, 35), a.unit, a.cost, lines,
              a.pack * lines, a.pack, a.vat, kSuppliers[waiting], kFirstSupplierCode + waiting,
              a.group});
  }

  const int open = SupplierOf(articles, kReturnNoteOpen);
  // Two days back, clamped to the first of the year; it serves as the date of both the note and
  // its lines.
  const std::string date = today.textThisYear(2);
  // One note header of this year, numbered kReturnNotes, with the supplier name padded to 35
  // characters and the document type to 12.
  Inserter(c, "reste",
           {"codutente", "anno", "numero", "dataor", "dsccliente", "cliente", "codlis", "fl1ts",
            "regis", "datafa", "tipodoc", "codtipdoc"})
      .add({1, today.year(), kReturnNotes, date, Padded(kSuppliers[open], 35),
            kFirstSupplierCode + open, "01", " ", "P", date, "DDTRESFOR   ", "RF"});
  Inserter line(c, "resmo",
                {"codutente", "bannoc",  "bnumer", "bns",    "codtipdoc", "bdator",   "articoli",
                 "unitam",    "imballo", "costof", "prezzo", "colli",     "quantita", "descrizione",
                 "iva",       "desgru",  "eanrig", "tipmov", "bflag1",    "totrig"});
  int bns = 0;
  for (const Article& a : articles) {
    if (a.supplier != open) continue;
    // Two lines of one pack each.
    if (++bns > 2) break;
    line.add({1,
              today.year(),
              kReturnNotes,
              bns,
              "RF",
              date,
              a.code,
              a.unit,
              a.pack,
              a.cost,
              a.cost,
              1,
              a.pack,
              Padded(a.description, 35),
              a.vat,
              Padded(a.group, 20),
              a.codes.front().ean,
              "AR",
              "V",
              Cents(a.pack * a.cost)});
  }
}

// ---- Receipts waiting for a till ----------------------------------------

// A line of a scale ticket file in its fixed columns: the scale article
// code in 19-24, the price in cents in 25-32, the weight in grams in 33-37,
// the sign in 54 and the amount in cents in 56-63.
std::string ScaleTicketLine(const Article& a, int grams, long cents) {
  // The four-character prefix, twelve zeros and "B1" fill columns 1 to 18, so the scale code lands
  // in 19 to 24. The sixteen zeros fill 38 to 53, before the sign.
  return "0001" + std::string(12, '0') + "B1" + a.codes.front().scaleCode + Digits(cents, 8) +
         Digits(grams, 5) + std::string(16, '0') + "+ " + Digits(cents, 8);
}

// A receipt: its description and, for each line, an article and its
// quantity; a scale ticket weighs the weighed articles it names.
struct DemoTicket {
  int number;  // characters 4 to 7 of the ticket's code
  // One weight in grams per line, each for the next weighed article in turn.
  std::vector<int> grams;
};
struct DemoReceipt {
  const char* description;
  std::vector<int> quantities;  // of the first articles sold by the piece, in turn
  // A receipt without a ticket has piece lines only.
  std::optional<DemoTicket> ticket;
};

// Piece articles and weighed articles are taken round-robin across all receipts, so the second
// receipt continues where the first one stopped.
const std::vector<DemoReceipt> kDemoReceipts = {
    {"BANCO SALUMI", {2}, DemoTicket{1, {180, 250, 320}}},
    {"CASSA VELOCE", {1, 3, 2}, std::nullopt},
    {"BANCO GASTRONOMIA", {}, DemoTicket{2, {450, 200}}},
};

// A ticket file, with its path as the program names it and its lines without line ends.
struct DemoTicketFile {
  std::string programPath;
  std::vector<std::string> lines;
};

// Writes the receipts into "scontrini" and returns the files their scale
// tickets left.
std::vector<DemoTicketFile> WriteReceipts(db::Connection& c, const std::vector<Article>& articles,
                                          const Today& today) {
  std::vector<DemoTicketFile> files;
  // When scontrini already holds rows, nothing is written and no ticket files come back.
  if (!IsEmpty(c, "scontrini")) return files;
  std::vector<const Article*> pieces, weighed;
  const Article* scale = nullptr;
  // Sorts the articles into the scale article, the weighed ones (whose first code has a scale
  // code) and those sold in PZ. Multipacks in CF fall into none of the three.
  for (const Article& a : articles) {
    if (a.code == kScaleArticle)
      scale = &a;
    else if (!a.codes.front().scaleCode.empty())
      weighed.push_back(&a);
    else if (a.unit == "PZ")
      pieces.push_back(&a);
  }
  if (!scale) throw std::logic_error("manca l'articolo delle bilance");
  Inserter row(c, "scontrini",
               {"oper", "eanrig", "codcasa", "descrizione", "desfor", "codope", "data", "quantita",
                "colli", "prezzo", "unitam", "imballo", "iva", "desgru", "trx"});
  size_t nextPiece = 0, nextWeighed = 0;
  int oper = 0;
  for (const DemoReceipt& receipt : kDemoReceipts) {
    ++oper;
    const std::string description = Padded(receipt.description, 35);
    // Each receipt opens with a header row: its number as eanrig, no article, codope 13, quantity
    // 0 and today's date. Its lines follow with codope 2.
    row.add({oper, std::to_string(oper), Value(), description, description, 13, today.text(), 0,
             Value(), 0, Value(), Value(), Value(), Value(), "P"});
    auto line = [&](const Article& a, const std::string& code, double quantity, double price) {
      row.add({oper, code, a.code, a.description.substr(0, 35), description, 2, today.text(),
               quantity, quantity, price, a.unit, a.pack, a.vat, a.group.substr(0, 20), "P"});
    };
    for (int quantity : receipt.quantities) {
      // The modulo keeps the round-robin inside the list of piece articles.
      const Article& a = *pieces[nextPiece++ % pieces.size()];
      line(a, a.codes.front().ean, quantity, a.price);
    }
    if (receipt.ticket) {
      // Ticket 1 is written under the program path ending in sco10001.dat.
      DemoTicketFile file;
      file.programPath =
          "c:\\program files\\vorsa\\bilance\\sco1" + Digits(receipt.ticket->number, 4) + ".dat";
      long total = 0;
      for (int grams : receipt.ticket->grams) {
        const Article& a = *weighed[nextWeighed++ % weighed.size()];
        // The price per kilogram times the grams, divided by 10, gives cents: 1.49 at 180 g is
        // 26.82, rounded to 27.
        const long cents = std::lround(a.price * grams / 10.0);
        total += cents;
        file.lines.push_back(ScaleTicketLine(a, grams, cents));
      }
      // "99", the ticket number in five digits and the total cents in five, then the check digit.
      // Ticket 1 with 1234 cents gives "990000101234" and its check digit.
      const std::string code = Ean13("99" + Digits(receipt.ticket->number, 5) + Digits(total, 5));
      // The whole ticket becomes one line of the scale article: quantity 1 at the ticket total in
      // euros.
      line(*scale, code, 1, total / 100.0);
      files.push_back(std::move(file));
    }
  }
  return files;
}

// Maps each file's program path into the folder and creates its parent folders. An existing file
// is overwritten, and lines end in CR LF, written in binary so that no newline is translated.
void WriteTicketFiles(const std::filesystem::path& dir, const std::vector<DemoTicketFile>& files) {
  for (const DemoTicketFile& file : files) {
    const std::filesystem::path path = db::MapProgramPath(dir, file.programPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : file.lines) out << line << "\r\n";
  }
}

struct StoreFile {
  const char* programPath;
  const char* name;
  const char* invoiceCode;
  bool working;  // the working and supplier database
};

// The first entry is the working database, and only it gets orders, returns, tills and receipts.
constexpr StoreFile kStoreFiles[] = {
    {"\\vorsa\\dati.mdb", "VORSA ALIMENTARI - SEDE", "000", true},
    {"\\quib\\dati.mdb", "SUPERMERCATO VORSA CENTRO", "001", false},
    {"\\murantopexi\\dati.mdb", "SUPERMERCATO VORSA VIA ROMA", "002", false},
};

struct Till {
  int number;
  const char* programPath;
};
// Written to casse only when casse is empty. The closing InitDataFolder then creates the databases
// that casse names.
constexpr Till kTills[] = {{1, "\\casse\\cassa1.mdb"}, {2, "\\casse\\cassa2.mdb"}};

}  // namespace

bool FillDemo(const std::filesystem::path& dir) {
  // Makes every database and table exist before anything is checked or written.
  InitDataFolder(dir);
  for (const StoreFile& file : kStoreFiles) {
    auto connection = db::OpenStoreDatabase(dir, file.programPath, false);
    // Stops before writing anything when any store database already has articles, so a filled
    // folder is left as it is.
    if (!IsEmpty(*connection, "articolo")) return false;
  }

  // Built once and written to every store, so all stores share the same codes and descriptions.
  const std::vector<Article> articles = StoreBuilder().build();
  const Today today = LocalToday();
  std::vector<DemoTicketFile> tickets;
  // Each store is written and committed on its own. If one throws, that store rolls back, while
  // the stores before it stay committed.
  for (const StoreFile& file : kStoreFiles) {
    auto connection = db::OpenStoreDatabase(dir, file.programPath, false);
    db::Connection& c = *connection;
    Transaction transaction(c);
    WriteArticles(c, articles, today);
    int orders = 0;
    int returnNotes = 0;
    // Orders and returns are written first so that their counts reach the counters of
    // WriteStoreTables below.
    if (file.working) {
      WriteSupplierOrders(c, articles, today);
      orders = OrdersThisYear();
      WriteSupplierReturns(c, articles, today);
      returnNotes = kReturnNotes;
      // Till rows are added only when casse is empty, so tills already named stay as they are.
      if (IsEmpty(c, "casse")) {
        Inserter row(c, "casse", {"numero", "percorsoint"});
        for (const Till& till : kTills) row.add({till.number, till.programPath});
      }
      // Receipts go only to the working store; their ticket files are kept here and written after
      // the loop.
      tickets = WriteReceipts(c, articles, today);
    }
    WriteStoreTables(c, file.name, file.invoiceCode, orders, returnNotes, today);
    transaction.commit();
  }
  // With the databases in PostgreSQL the working directory stands for the
  // drive that the scale's files are on.
  WriteTicketFiles(db::IsConnectionUri(dir.string()) ? std::filesystem::current_path() : dir,
                   tickets);

  // Adds one società row naming the working database, and only when the table has none.
  auto configuration = db::OpenStoreDatabase(dir, "\\tolv\\vorsa.mdb", false);
  if (IsEmpty(*configuration, "società"))
    Inserter(*configuration, "società", {"database"}).add({"\\vorsa\\dati.mdb"});

  // The tills just named in "casse" get their databases.
  InitDataFolder(dir);
  // Reached only when no store database held articles at the start.
  return true;
}

}  // namespace gw::app
