/*
 * Supplies fixed master data and a seeded random generator for building sample data. The tables
 * are constant arrays private to this file, and the functions at the end hand them out as spans.
 * Random keeps its whole state in s: the constructor fills it through splitmix, next advances it,
 * and below, range, unit and normal all draw from next. The same seed followed by the same calls
 * therefore gives the same values, but adding, dropping or reordering a call shifts what the later
 * ones receive.
 */
#include "sampleplant_p.h"

#include <cmath>

namespace voran::suitedb::sample {

namespace {

// Advances x by a fixed odd step, then scrambles a copy of it. Since x is taken by reference,
// successive calls continue one sequence, and neighbouring seeds still give very different words.
std::uint64_t splitmix(std::uint64_t &x)
{
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// k must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined for a
// 64-bit value. The calls below use 7 and 45.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The leading number is the id that the second column of kLines points to, so renumbering a
// company means changing its lines too. Null texts and different logo states occur, so a reader of
// these rows has to cope with them.
const CompanyDef kCompanies[] = {
    {1, "Frigorífico Voran Ltda", "Voran Barretos", "12.345.678/0001-90", "2937", "Barretos", "SP", Logo::Bmp, true, 1, 1,
     "Checagem de pH realizada na abertura da câmara, em todas as meias carcaças, conforme procedimento PAC 12.", true},
    {2, "Voran Carnes do Centro-Oeste S.A.", "Voran Rio Verde", "23.456.789/0001-01", "4267", "Rio Verde", "GO",
     Logo::None, true, 0, -1, nullptr, true},
    {3, "Frigorífico Vale do Araguaia Ltda", "Vale do Araguaia", "34.567.890/0001-12", "1811", "Barra do Garças", "MT",
     Logo::Broken, false, -1, -1, nullptr, true},
    {4, "Voran Alimentos do Sul Ltda", "Voran Bagé", "45.678.901/0001-23", "3350", "Bagé", "RS", Logo::None, true, -1,
     0, nullptr, false},
};

const LineDef kLines[] = {
    {1, 1, "Abate Bovinos - Linha 1", "M", 1, "2937", "Barretos - SP", 330},
    {2, 1, "Abate Bovinos - Linha 2 Exportação", "M", 1, nullptr, nullptr, 240},
    {3, 1, "Desossa Bovinos", "D", 1, nullptr, nullptr, 0},
    {4, 1, "Abate Bovinos - Linha 3 (desativada)", "M", 0, nullptr, nullptr, 0},
    {5, 2, "Abate Bovinos Rio Verde", "M", 1, nullptr, "Unidade Rio Verde", 210},
    {6, 3, "Abate Bovinos Araguaia", "M", 1, nullptr, nullptr, 130},
    {7, 4, "Abate Bovinos Bagé", "M", 1, "3350", "Bagé - RS", 90},
    {8, 2, "Miúdos e Vísceras Rio Verde", "S", 1, nullptr, nullptr, 0},
};

// pH bounds: 0 means none. Conformity needs: traceability (an ERAS farm and a valid
// DIA), halal slaughter, and for export markets no disqualifying anomaly.
const DestinationDef kDestinations[] = {
    {1, "UE", "União Europeia", "P", 1, 1, "UE", 0, 6.00, 0, 5.80, true, false, true},
    {2, "HILTON", "Cota Hilton (União Europeia)", "P", 1, 2, "HILTON", 5.50, 5.80, 5.50, 5.90, true, false, true},
    {3, "CHINA", "China", "P", 1, 3, "CHINA", 0, 6.20, 0, 6.20, false, false, true},
    {4, "CHILE", "Chile", "P", 1, 4, "CHILE", 5.40, 5.90, 5.40, 5.90, true, false, true},
    {5, "EUA", "Estados Unidos", "P", 1, 5, "EUA", 0, 6.00, 0, 6.00, true, false, true},
    {6, "RUSSIA", "Rússia", "P", 1, 6, "RUSSIA", 5.30, 0, 5.30, 0, false, false, true},
    {7, "ARABIA", "Arábia Saudita (Halal)", "P", 1, 7, nullptr, 0, 6.00, 0, 6.00, false, true, true},
    {8, "EMIRADOS", "Emirados Árabes Unidos (Halal)", "P", 1, 8, nullptr, 0, 6.00, 0, 6.00, false, true, true},
    {9, "EGITO", "Egito (Halal)", "P", 1, 9, nullptr, 5.40, 0, 5.40, 0, false, true, true},
    {10, "ISRAEL", "Israel", "P", 1, 10, "ISRAEL", 5.40, 5.90, 5.40, 5.90, true, false, true},
    {11, "HONGKONG", "Hong Kong", "P", 1, 11, nullptr, 0, 0, 0, 0, false, false, true},
    {12, "SINGAPURA", "Singapura", "P", 1, 12, "SINGAPURA", 0, 6.00, 0, 6.00, true, false, true},
    {13, "FILIPINAS", "Filipinas", "P", 1, 13, nullptr, 0, 0, 0, 0, false, false, true},
    {14, "IRA", "Irã (Halal) - habilitação suspensa", "P", 0, 14, nullptr, 0, 6.00, 0, 6.00, false, true, true},
    {15, "CATAR", "Catar (Halal)", "P", 1, 15, nullptr, 0, 6.00, 0, 6.00, false, true, true},
    {16, "ARGELIA", "Argélia (Halal)", "P", 1, 16, nullptr, 0, 0, 0, 0, false, true, true},
    {17, "MI", "Mercado Interno", "P", 1, 90, nullptr, 0, 0, 0, 0, false, false, false},
    {18, "IND", "Industrialização", "I", 1, 95, nullptr, 0, 0, 0, 0, false, false, false},
    {19, "CONS", "Conserva", "I", 1, 96, nullptr, 0, 0, 0, 0, false, false, false},
    {20, "CHARQUE", "Charque", "I", 1, 97, nullptr, 0, 0, 0, 0, false, false, false},
};

// The last two rows, the condemned ones, have no sex letter, carry 1 in the flag column and give a
// text; the six ordinary rows have a letter, 0 and a null text.
const TypificationDef kTypifications[] = {
    {1, "BOI", "Boi inteiro", "M", 0, nullptr},
    {2, "BOIC", "Boi castrado", "M", 0, nullptr},
    {3, "NOVL", "Novilho precoce", "M", 0, nullptr},
    {4, "TOURO", "Touro", "M", 0, nullptr},
    {5, "NOV", "Novilha", "F", 0, nullptr},
    {6, "VACA", "Vaca", "F", 0, nullptr},
    {7, "CONDT", "Condenado total - graxaria", nullptr, 1,
     "Condenação total pelo Serviço de Inspeção Federal: tuberculose generalizada com comprometimento de linfonodos; "
     "carcaça e vísceras destinadas à graxaria"},
    {8, "CONDP", "Condenado parcial - graxaria", nullptr, 1, "Meia carcaça condenada: contaminação extensa"},
};

// Codes are unique within this table only: PH is also the code of a control point in kPoints.
const MotiveDef kMotives[] = {
    {1, "CONT", "Contusão"},
    {2, "HEMAT", "Hematoma"},
    {3, "ABSC", "Abscesso"},
    {4, "FRAT", "Fratura"},
    {5, "CFEC", "Contaminação fecal"},
    {6, "CBIL", "Contaminação biliar"},
    {7, "CGAS", "Contaminação gástrica ou ruminal"},
    {8, "PH", "pH fora do limite do destino"},
    {9, "SISB", "Animal sem identificação SISBOV válida"},
    {10, "DIA", "DIA desclassificado"},
    {11, "IDADE", "Idade acima do permitido pela dentição"},
    {12, "GORD", "Acabamento de gordura insuficiente"},
    {13, "CIST", "Cisticercose"},
    {14, "TUB", "Tuberculose"},
    {15, "ADER", "Aderência pleural"},
    {16, "TEMP", "Temperatura da carcaça acima do limite na abertura da câmara"},
    {17, "PESO", "Peso fora da faixa do destino"},
    {18, "LESV", "Lesão vacinal"},
    {19, "ARTR", "Artrite"},
    {20, "OSSO", "Esquírola óssea"},
    {21, "MIIA", "Miíase"},
    {22, "CEXT", "Contaminação extensa por conteúdo gastrointestinal com remoção de mais de dez por cento da área"},
};

// The last column numbers the points 1 to 9 in process order; the internal audit has 0 because it
// stands outside that sequence.
const PointDef kPoints[] = {
    {"REC", "Recepção e currais", 1},
    {"SANG", "Sangria", 2},
    {"ESF", "Esfola", 3},
    {"EVI", "Evisceração", 4},
    {"TOA", "Toalete", 5},
    {"TIP", "Tipificação", 6},
    {"CAM", "Câmara de resfriamento", 7},
    {"PH", "Medição de pH", 8},
    {"DES", "Desossa", 9},
    {"AUD", "Auditoria interna", 0},
};

// Places have no id, so an entry is known only by its position; inserting one in the middle
// changes what later indexes yield.
const PlaceDef kPlaces[] = {
    {"Barretos", "SP"},
    {"Colina", "SP"},
    {"Olímpia", "SP"},
    {"Guaíra", "SP"},
    {"Presidente Prudente", "SP"},
    {"Rio Verde", "GO"},
    {"Jataí", "GO"},
    {"Mineiros", "GO"},
    {"Goiânia", "GO"},
    {"Barra do Garças", "MT"},
    {"Água Boa", "MT"},
    {"Nova Xavantina", "MT"},
    {"Cáceres", "MT"},
    {"Uberaba", "MG"},
    {"Frutal", "MG"},
    {"Campo Grande", "MS"},
    {"Três Lagoas", "MS"},
    {"Araguaína", "TO"},
    {"Redenção", "PA"},
    {"Bagé", "RS"},
    {"Alegrete", "RS"},
};

// The first twenty are men's names and the last ten women's, so a uniform pick gives a man's name
// two times in three.
const char *const kFirstNames[] = {
    "João",    "José",   "Antônio",   "Francisco", "Carlos",  "Paulo",   "Pedro",  "Luiz",     "Marcos",   "Luís",
    "Gabriel", "Rafael", "Daniel",    "Marcelo",   "Bruno",   "Eduardo", "Felipe", "Raimundo", "Rodrigo",  "Sebastião",
    "Maria",   "Ana",    "Francisca", "Antônia",   "Adriana", "Juliana", "Márcia", "Fernanda", "Patrícia", "Aline",
};

const char *const kSurnames[] = {
    "Silva",     "Santos",    "Oliveira", "Souza",     "Rodrigues", "Ferreira", "Alves",      "Pereira",
    "Lima",      "Gomes",     "Costa",    "Ribeiro",   "Martins",   "Carvalho", "Almeida",    "Lopes",
    "Soares",    "Fernandes", "Vieira",   "Barbosa",   "Rocha",     "Dias",     "Nascimento", "Andrade",
    "Moreira",   "Nunes",     "Marques",  "Machado",   "Mendes",    "Freitas",  "Cardoso",    "Ramos",
    "Gonçalves", "Santana",   "Teixeira", "Junqueira", "Prado",     "Queiroz",
};

const char *const kFarmNames[] = {
    "Fazenda Santa Luzia",    "Fazenda Boa Esperança", "Fazenda São José",      "Fazenda Santa Fé",
    "Fazenda Bela Vista",     "Fazenda Três Irmãos",   "Fazenda Água Limpa",    "Fazenda Santa Rita",
    "Fazenda Primavera",      "Fazenda Ouro Verde",    "Fazenda São Sebastião", "Fazenda Sete Lagoas",
    "Fazenda Pontal",         "Fazenda Recanto",       "Fazenda Cachoeira",     "Fazenda Santa Helena",
    "Fazenda Novo Horizonte", "Fazenda Barreiro",      "Fazenda Campo Alegre",  "Fazenda Serra Azul",
    "Sítio São Pedro",        "Sítio Boa Vista",       "Estância Santa Maria",  "Fazenda Rio Claro",
    "Fazenda Estrela do Sul",
};

const char *const kFirmNames[] = {
    "Agropecuária Santa Fé Ltda", "Agropecuária Rio Vermelho S.A.",     "Pecuária Araguaia Ltda",
    "Agro Três Marias Ltda",      "Companhia Pastoril do Centro-Oeste", "Agropecuária Boa Safra Ltda",
};

const char *const kEmployees[] = {
    "Cláudio Roberto Pires",  "Vanessa Cristina Moura",   "Edson Luiz Batista",     "Rosângela Aparecida Reis",
    "Wellington Souza Prado", "Sirlene de Fátima Borges", "Anderson Tavares Lemos", "Josué Ribeiro Campos",
};

} // namespace

// The words of s come from successive splitmix steps, so even seed 0 can't leave the state all
// zero, which next could never get out of.
Random::Random(std::uint64_t seed)
{
    std::uint64_t x = seed;
    for (auto &word : s)
        word = splitmix(x);
}

// One step of xoshiro256**. The result and t are both taken from s[1] before it changes, and the
// xor lines feed one another, so their order must stay as it is.
std::uint64_t Random::next()
{
    const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

// Returns a value from 0 to n - 1. For n of 1 or less it returns 0 without drawing, so the
// generator doesn't advance.
int Random::below(int n)
{
    if (n <= 1)
        return 0;
    const std::uint64_t bound = std::uint64_t(n);
    // Cuts the range to a multiple of bound so that no remainder is favoured. For bound 10,
    // UINT64_MAX % 10 is 5, so the top six values are drawn again; one call may thus use several
    // draws.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t v;
    do
        v = next();
    while (v >= limit);
    return int(v % bound);
}

// Both ends are included: range(3, 5) adds 0, 1 or 2 to 3. If hi is below lo, the result is lo.
int Random::range(int lo, int hi) { return lo + below(hi - lo + 1); }

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result can
// be 0 but never reaches 1.
double Random::unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

// Approximates a normal distribution by summing twelve uniform draws, whose total has mean 6 and
// variance 1. A sum of 7 with mean 5.6 and sd 0.1 gives 5.7. Results can't stray more than six sd
// from the mean, and each call uses exactly twelve draws.
double Random::normal(double mean, double sd)
{
    double sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += unit();
    return mean + (sum - 6.0) * sd;
}

// The spans view the static arrays without copying and take their length from them, so a new row
// needs no count updated, and they stay usable after the call returns.
std::span<const CompanyDef> companies() { return kCompanies; }
std::span<const LineDef> lines() { return kLines; }
std::span<const DestinationDef> destinations() { return kDestinations; }
std::span<const TypificationDef> typifications() { return kTypifications; }
std::span<const MotiveDef> motives() { return kMotives; }
std::span<const PointDef> controlPoints() { return kPoints; }
std::span<const PlaceDef> places() { return kPlaces; }
std::span<const char *const> firstNames() { return kFirstNames; }
std::span<const char *const> surnames() { return kSurnames; }
std::span<const char *const> farmNames() { return kFarmNames; }
std::span<const char *const> firmNames() { return kFirmNames; }
std::span<const char *const> employeeNames() { return kEmployees; }

} // namespace voran::suitedb::sample
