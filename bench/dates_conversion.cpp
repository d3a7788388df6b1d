// Hijri <-> Gregorian conversions per second: the date library against Qt's civil Hijri calendar,
// on day numbers and on the stored text form, with the ratios printed at the end of the run.
#include "controls/dates/HijriCalendar.h"

#include <QCalendar>
#include <QDate>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The five vectors are index-aligned: entry k of each describes the same day.
struct Inputs
{
    std::vector<dates::Ymd> gregorian; // every day of 1900 to 2300
    std::vector<dates::Ymd> hijri;     // the same days in our Hijri calendar
    // Qt's parts are read for the day after jdn, so each entry lines up with the same index of
    // hijri. The Qt benchmarks undo or apply the same one-day shift.
    std::vector<dates::Ymd> qtHijri;   // the same days in Qt's (one day later)
    std::vector<QString> gregorianText;
    std::vector<QString> hijriText;
};

// The inputs are built on first use as a function-local static, and main calls this before any
// benchmark runs, so building them is never timed.
const Inputs& inputs()
{
    static const Inputs in = [] {
        Inputs r;
        const QCalendar civil(QCalendar::System::IslamicCivil);
        // Every Julian day from 1900/01/01 to 2300/12/31 inclusive: 401 years with 97 leap days,
        // which is 146,462 entries per vector.
        for (int64_t jdn = dates::gregorianToJdn(1900, 1, 1); jdn <= dates::gregorianToJdn(2300, 12, 31);
             ++jdn) {
            const dates::Ymd g = dates::jdnToGregorian(jdn);
            const dates::Ymd h = dates::jdnToHijri(jdn);
            // The +1 is the one-day shift between the two calendars noted on qtHijri.
            const QCalendar::YearMonthDay q = civil.partsFromDate(QDate::fromJulianDay(jdn + 1));
            r.gregorian.push_back(g);
            r.hijri.push_back(h);
            r.qtHijri.push_back({q.year, q.month, q.day});
            r.gregorianText.push_back(dates::dateText(g.year, g.month, g.day));
            r.hijriText.push_back(dates::dateText(h.year, h.month, h.day));
        }
        return r;
    }();
    return in;
}

// Each iteration converts one day and then steps the index, wrapping to 0 at the end, so long runs
// cycle over the whole range. DoNotOptimize keeps the result from being discarded.
void oursGregorianToHijri(benchmark::State& state)
{
    const auto& in = inputs().gregorian;
    size_t i = 0;
    for (auto _ : state) {
        const dates::Ymd& g = in[i];
        benchmark::DoNotOptimize(dates::jdnToHijri(dates::gregorianToJdn(g.year, g.month, g.day)));
        if (++i == in.size()) i = 0;
    }
    // One item per iteration. This yields the items_per_second counter that RatioReporter
    // collects.
    state.SetItemsProcessed(state.iterations());
}

void qtGregorianToHijri(benchmark::State& state)
{
    const auto& in = inputs().gregorian;
    const QCalendar civil(QCalendar::System::IslamicCivil);
    size_t i = 0;
    for (auto _ : state) {
        const dates::Ymd& g = in[i];
        // Applies the same one-day shift as inputs(), so both benchmarks convert the same
        // Gregorian dates.
        benchmark::DoNotOptimize(civil.partsFromDate(QDate(int(g.year), g.month, g.day).addDays(1)));
        if (++i == in.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void oursHijriToGregorian(benchmark::State& state)
{
    const auto& in = inputs().hijri;
    size_t i = 0;
    for (auto _ : state) {
        const dates::Ymd& h = in[i];
        benchmark::DoNotOptimize(dates::jdnToGregorian(dates::hijriToJdn(h.year, h.month, h.day)));
        if (++i == in.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void qtHijriToGregorian(benchmark::State& state)
{
    const auto& in = inputs().qtHijri;
    const QCalendar civil(QCalendar::System::IslamicCivil);
    size_t i = 0;
    for (auto _ : state) {
        const dates::Ymd& h = in[i];
        // Qt's Hijri parts are turned back into a date and moved back the one day. The three parts
        // are summed only so that getDate's work is kept.
        const QDate d = civil.dateFromParts(int(h.year), h.month, h.day).addDays(-1);
        int y = 0, m = 0, dd = 0;
        d.getDate(&y, &m, &dd);
        benchmark::DoNotOptimize(y + m + dd);
        if (++i == in.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// The stored text form: "yyyy/mm/dd" in, "yyyy/mm/dd" out.
void oursTextGregorianToHijri(benchmark::State& state)
{
    const auto& in = inputs().gregorianText;
    size_t i = 0;
    for (auto _ : state) {
        // Text in the stored "yyyy/mm/dd" form goes in, and text comes out.
        benchmark::DoNotOptimize(dates::GregorianToHijri(in[i]));
        if (++i == in.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void qtTextGregorianToHijri(benchmark::State& state)
{
    const auto& in = inputs().gregorianText;
    const QCalendar civil(QCalendar::System::IslamicCivil);
    const QString form = QStringLiteral("yyyy/MM/dd");
    size_t i = 0;
    for (auto _ : state) {
        // Parses the Gregorian text, shifts it one day, and formats it in the civil calendar with
        // the same pattern.
        const QDate g = QDate::fromString(in[i], form).addDays(1);
        benchmark::DoNotOptimize(g.toString(form, civil));
        if (++i == in.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void oursTextHijriToGregorian(benchmark::State& state)
{
    const auto& in = inputs().hijriText;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dates::HijriToGregorian(in[i]));
        if (++i == in.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void qtTextHijriToGregorian(benchmark::State& state)
{
    const auto& in = inputs().hijriText;
    const QCalendar civil(QCalendar::System::IslamicCivil);
    const QString form = QStringLiteral("yyyy/MM/dd");
    size_t i = 0;
    for (auto _ : state) {
        // Our Hijri text is parsed in Qt's civil calendar, moved back a day and formatted as
        // Gregorian.
        const QDate g = QDate::fromString(in[i], form, civil).addDays(-1);
        benchmark::DoNotOptimize(g.toString(form));
        if (++i == in.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// Collects the rates and prints ours against Qt's once every benchmark has run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // The console output is printed as usual. Each run that has an items_per_second counter is
    // also kept under its benchmark name, and a later run with the same name overwrites the
    // earlier one.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("items_per_second");
            if (it != r.counters.end()) m_rates[r.benchmark_name()] = it->second.value;
        }
    }
    // Benchmarks are paired by the names "ours" or "qt" plus the suffix, which must match the
    // registered function names. operator[] yields 0 for a missing name, so a pair whose Qt rate
    // is missing is skipped. A pair whose own rate is missing prints 0.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nconversions per second, ours / Qt IslamicCivil:\n");
        for (const char* pair :
             {"GregorianToHijri", "HijriToGregorian", "TextGregorianToHijri", "TextHijriToGregorian"}) {
            const double ours = m_rates[std::string("ours") + pair];
            const double qt = m_rates[std::string("qt") + pair];
            if (qt > 0) std::printf("  %-22s %12.0f / %12.0f = %6.2fx\n", pair, ours, qt, ours / qt);
        }
    }

private:
    std::map<std::string, double> m_rates;
};

} // namespace

// BENCHMARK registers each function under its own name, which is the key that Finalize looks up.
BENCHMARK(oursGregorianToHijri);
BENCHMARK(qtGregorianToHijri);
BENCHMARK(oursHijriToGregorian);
BENCHMARK(qtHijriToGregorian);
BENCHMARK(oursTextGregorianToHijri);
BENCHMARK(qtTextGregorianToHijri);
BENCHMARK(oursTextHijriToGregorian);
BENCHMARK(qtTextHijriToGregorian);

int main(int argc, char** argv)
{
    // Initialize takes the benchmark flags from the command line. A filter that leaves out one
    // side of a pair removes its row from the ratio table.
    benchmark::Initialize(&argc, argv);
    inputs();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
