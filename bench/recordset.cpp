// The recordset against plain std::vector work over the same Variant rows
// (100,000 rows of 20 columns by default, and a quarter of that to show the
// growth): a criteria filter and a walk of what it shows, a sort on two
// columns, a clone and a walk, and the pending-rows filter after 1,000
// changes. The last lines print each recordset time over its baseline, and
// how each grows from the small size to the large one.
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "bench/smoke.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/vb.h"

namespace orv::ado {
namespace {

constexpr int kColumns = 20;
constexpr int kChanges = 1000;

using Rows = std::vector<std::vector<Variant>>;

// Columns: 0-4 text, 5-9 Long, 10-14 Double, 15-19 Date; deterministic values.
Rows makeRows(int n) {
    Rows rows(static_cast<size_t>(n));
    uint32_t x = 12345;
    auto next = [&] { return x = x * 1103515245u + 12345u; };
    for (auto& r : rows) {
        r.reserve(kColumns);
        for (int c = 0; c < 5; ++c) r.emplace_back(std::string(1, static_cast<char>('A' + next() % 26)) + std::to_string(next() % 1000));
        for (int c = 0; c < 5; ++c) r.emplace_back(static_cast<int32_t>(next() % 1000));
        for (int c = 0; c < 5; ++c) r.emplace_back(static_cast<double>(next() % 100000) / 100.0);
        for (int c = 0; c < 5; ++c) r.emplace_back(Date{40000.0 + next() % 5000});
    }
    return rows;
}

struct Data {
    Rows rows;
    Ref<Recordset> rs;
};

const Data& data(int n) {
    static std::map<int, std::unique_ptr<Data>> cache;
    auto& slot = cache[n];
    if (!slot) {
        slot = std::make_unique<Data>();
        slot->rows = makeRows(n);
        slot->rs = Recordset::create();
        for (int c = 0; c < kColumns; ++c) {
            DataType t = c < 5 ? DataType::VarWChar : c < 10 ? DataType::Integer : c < 15 ? DataType::Double
                                                                                         : DataType::DBTimeStamp;
            slot->rs->Fields().Append("c" + std::to_string(c), t, c < 5 ? 10 : 0);
        }
        slot->rs->Open();
        for (const auto& r : slot->rows) slot->rs->appendRow(r);
    }
    return *slot;
}

// Criteria: c5 < 500 AND c0 LIKE 'A*' OR c10 >= 900.
bool baselineMatch(const std::vector<Variant>& r) {
    const std::string& s = r[0].asString();
    return (r[5].asLong() < 500 && !s.empty() && (s[0] == 'A' || s[0] == 'a')) || r[10].asDouble() >= 900.0;
}

void BM_FilterWalk(benchmark::State& state) {
    Ref<Recordset> rs = data(static_cast<int>(state.range(0))).rs->Clone();
    Field f = rs->Fields("c11");
    for (auto _ : state) {
        rs->setFilter(Variant("c5 < 500 AND c0 LIKE 'A*' OR c10 >= 900"));
        double sum = 0;
        for (; !rs->Eof(); rs->MoveNext()) sum += f.Value().asDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}

void BM_FilterWalkBaseline(benchmark::State& state) {
    const Rows& rows = data(static_cast<int>(state.range(0))).rows;
    for (auto _ : state) {
        std::vector<uint32_t> shown;
        for (uint32_t i = 0; i < rows.size(); ++i)
            if (baselineMatch(rows[i])) shown.push_back(i);
        double sum = 0;
        for (uint32_t i : shown) sum += Variant(rows[i][11]).asDouble();
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}

void BM_Sort(benchmark::State& state) {
    Ref<Recordset> rs = data(static_cast<int>(state.range(0))).rs->Clone();
    for (auto _ : state) {
        rs->setSort("c1, c6 DESC");
        benchmark::DoNotOptimize(rs->Bookmark());
        state.PauseTiming();
        rs->setSort("");
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_SortBaseline(benchmark::State& state) {
    const Rows& rows = data(static_cast<int>(state.range(0))).rows;
    for (auto _ : state) {
        std::vector<uint32_t> order(rows.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            int c = compareValues(rows[a][1], rows[b][1]);
            if (c != 0) return c < 0;
            return compareValues(rows[a][6], rows[b][6]) > 0;
        });
        benchmark::DoNotOptimize(order.data());
    }
    state.SetComplexityN(state.range(0));
}

void BM_CloneWalk(benchmark::State& state) {
    const Data& d = data(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Ref<Recordset> c = d.rs->Clone();
        Field f = c->Fields("c6");
        int64_t sum = 0;
        for (; !c->Eof(); c->MoveNext()) sum += f.Value().asLong();
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}

void BM_CloneWalkBaseline(benchmark::State& state) {
    const Rows& rows = data(static_cast<int>(state.range(0))).rows;
    for (auto _ : state) {
        int64_t sum = 0;
        for (const auto& r : rows) sum += Variant(r[6]).asLong();
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
}

// A separate recordset per size with 1,000 rows changed, spread over the rows.
Ref<Recordset> changed(int n) {
    static std::map<int, Ref<Recordset>> cache;
    auto& rs = cache[n];
    if (!rs) {
        const Data& d = data(n);
        rs = Recordset::create();
        for (const FieldInfo& f : d.rs->fieldInfos()) rs->Fields().append(f);
        rs->Open();
        for (const auto& r : d.rows) rs->appendRow(r);
        for (int k = 0; k < kChanges; ++k) {
            rs->setBookmark(Variant(static_cast<int32_t>(1 + static_cast<int64_t>(k) * n / kChanges)));
            rs->Fields("c5").setValue(Variant(int32_t{-1}));
        }
    }
    return rs;
}

void BM_PendingFilter(benchmark::State& state) {
    Ref<Recordset> rs = changed(static_cast<int>(state.range(0)))->Clone();
    for (auto _ : state) {
        rs->setFilter(ado::adFilterPendingRecords);
        int32_t seen = 0;
        for (; !rs->Eof(); rs->MoveNext()) seen += rs->Status();
        benchmark::DoNotOptimize(seen);
    }
    state.SetComplexityN(state.range(0));
}

void BM_PendingFilterBaseline(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Rows& rows = data(n).rows;
    std::vector<uint8_t> status(rows.size(), adRecUnmodified);
    for (int k = 0; k < kChanges; ++k) status[static_cast<size_t>(static_cast<int64_t>(k) * n / kChanges)] = adRecModified;
    for (auto _ : state) {
        std::vector<uint32_t> shown;
        for (uint32_t i = 0; i < rows.size(); ++i)
            if (status[i] != adRecUnmodified) shown.push_back(i);
        int32_t seen = 0;
        for (uint32_t i : shown) seen += status[i];
        benchmark::DoNotOptimize(seen);
    }
    state.SetComplexityN(state.range(0));
}

const int kSmall = bench::sized(25000), kLarge = bench::sized(100000);
BENCHMARK(BM_FilterWalk)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterWalkBaseline)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortBaseline)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloneWalk)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloneWalkBaseline)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PendingFilter)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PendingFilterBaseline)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orv::ado

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orv::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto at = [&](const std::string& name, int n) {
        auto it = reporter.ns.find(name + "/" + std::to_string(n));
        return it == reporter.ns.end() ? 0.0 : it->second;
    };
    std::cout << "\nrecordset / plain vector at " << orv::ado::kLarge << " rows, and growth from "
              << orv::ado::kSmall << " rows (4x rows; linear is 4x, n log n about 4.5x):\n";
    for (const char* name : {"BM_FilterWalk", "BM_Sort", "BM_CloneWalk", "BM_PendingFilter"}) {
        double rs = at(name, orv::ado::kLarge), base = at(std::string(name) + "Baseline", orv::ado::kLarge);
        double small = at(name, orv::ado::kSmall);
        if (rs <= 0 || base <= 0 || small <= 0) continue;
        std::cout << "  " << name << ": " << rs / base << "x the baseline; grows " << rs / small << "x\n";
    }
    benchmark::Shutdown();
    return 0;
}
