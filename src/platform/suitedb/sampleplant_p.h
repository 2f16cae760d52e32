#pragma once

#include <cstdint>
#include <span>

namespace voran::suitedb::sample {

// Deterministic on every platform: xoshiro256** seeded by splitmix64, and only
// integer and basic floating-point arithmetic in the draws.
class Random
{
public:
    explicit Random(std::uint64_t seed);
    std::uint64_t next();
    int below(int n);          // 0 .. n-1
    int range(int lo, int hi); // lo .. hi inclusive
    double unit();             // [0, 1)
    bool chance(double p) { return unit() < p; }
    double normal(double mean, double sd); // Irwin-Hall approximation
    template<typename T> const T &pick(std::span<const T> items) { return items[size_t(below(int(items.size())))]; }

private:
    std::uint64_t s[4];
};

enum class Logo { None, Bmp, Broken };

struct CompanyDef
{
    int code;
    const char *name;
    const char *tradeName;
    const char *cnpj;
    const char *sif;
    const char *city;
    const char *uf;
    Logo logo;
    bool hasParameters;
    int bandParameter;  // -1: NULL
    int issueDate;      // -1: NULL
    const char *phNote; // OBSERVACAO_CHECAGEM_PH
    bool permitted;     // granted to the sample user
};

struct LineDef
{
    int id;
    int company;
    const char *description;
    const char *processType;
    int active;
    const char *sif;
    const char *place;
    int sharePerMille; // of the plant-day's head; 0: no slaughter on it
};

struct DestinationDef
{
    int id;
    const char *sigla;
    const char *description;
    const char *type; // "P" market/habilitation, "I" industrial
    int active;
    int priority;
    const char *traceClass;                          // CLASSIFICACAO_RASTREABILIDADE; null: none
    double minPh, maxPh, minPhMatured, maxPhMatured; // 0: no bound
    bool needsTrace;
    bool needsHalal;
    bool export_; // false: domestic market and industrial uses
};

struct TypificationDef
{
    int id;
    const char *sigla;
    const char *description;
    const char *sex;
    int rendering;      // GRAXARIA
    const char *reason; // MOTIVO_DESCLASSIFICACAO
};

struct MotiveDef
{
    int code;
    const char *sigla;
    const char *description;
};

struct PointDef
{
    const char *code;
    const char *description;
    int order; // 0: NULL
};

struct PlaceDef
{
    const char *city;
    const char *uf;
};

std::span<const CompanyDef> companies();
std::span<const LineDef> lines();
std::span<const DestinationDef> destinations();
std::span<const TypificationDef> typifications();
std::span<const MotiveDef> motives();
std::span<const PointDef> controlPoints();
std::span<const PlaceDef> places();
std::span<const char *const> firstNames();
std::span<const char *const> surnames();
std::span<const char *const> farmNames();
std::span<const char *const> firmNames();
std::span<const char *const> employeeNames();

} // namespace voran::suitedb::sample
