// The generator against an exact integer model of the same cost on a small
// school with every period of the week filled: the model is written in LP
// form, solved by CBC (Debian's coinor-cbc), and the solver's timetable is put
// into the grids and scored by the generator's own cost model (and checked
// for hard rules) before its cost is printed beside the generator's at the
// default effort and at a long step-bounded run. The solver runs twice: from
// nothing, and from the long run's timetable (so that it shows whether that
// one can still be improved, and the bound it proves).
//
//   kelvora-engine-exact [--sections N] [--seeds N] [--solver-seconds N]
//                        [--long-steps N] [--cbc PATH] [--keep DIR] [--parts 1]
//
// A cost of -1 means no timetable: the solver found none in its time, or the
// generator left hours unplaced.
//
// On a full week every branch day is full, so branch gaps, late starts and
// the daily balance are 0 in every timetable; the model prices the rest:
// block splits, scatter, adjacent days, teacher gaps and runs over a
// teacher's consecutive limit.

#include "generator/generator.h"
#include "generator/instance_builder.h"
#include "generator/setup.h"
#include "schedule_check.h"

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace kelvora::engine;
using generator::Problem;

namespace {

// One linear expression, written a few terms per line (LP readers limit the
// line length).
class Expression {
public:
    // Zero coefficients are dropped, so a cost weight of 0 leaves its variable out of the
    // objective. Terms are not merged: build_model adds a name at most once to an expression.
    // Returning the object lets a row be built in one chained call, even on a temporary.
    Expression& add(double coefficient, std::string const& name) {
        if (coefficient != 0) m_terms.emplace_back(coefficient, name);
        return *this;
    }
    bool empty() const { return m_terms.empty(); }
    // The sign is written apart from the absolute value, so a coefficient of -1 on x_0_1_2 comes
    // out as " - 1 x_0_1_2". After every eighth term the line breaks and the expression goes on
    // indented.
    void write(std::ostream& out) const {
        int on_line = 0;
        for (auto const& [coefficient, name] : m_terms) {
            out << (coefficient < 0 ? " - " : " + ") << std::abs(coefficient) << ' ' << name;
            if (++on_line % 8 == 0) out << "\n  ";
        }
    }

private:
    std::vector<std::pair<double, std::string>> m_terms;
};

// Collects the parts of one LP file while build_model runs. Rows are kept as finished text, while
// variables are kept by name in the list that fits their type, since the format declares bounds
// and binaries after the rows.
struct LpModel {
    Expression objective;
    std::vector<std::pair<std::string, std::string>> rows;  // name, "expr sense rhs" text
    std::vector<std::string> binaries;
    std::vector<std::string> bounded;  // continuous in [0, 1]
    std::vector<std::string> free_nonnegative;

    // The expression is turned into text at once, so the caller may go on adding terms to it
    // afterwards without changing this row.
    void row(std::string name, Expression const& expression, char const* sense, double rhs) {
        std::ostringstream text;
        expression.write(text);
        text << ' ' << sense << ' ' << rhs;
        rows.emplace_back(std::move(name), text.str());
    }

    // The order of the sections is fixed by the LP format: objective, rows, bounds, binaries, End.
    void write(std::ostream& out) const {
        out << "Minimize\n obj:";
        objective.write(out);
        out << "\nSubject To\n";
        for (auto const& [name, text] : rows) out << ' ' << name << ':' << text << '\n';
        out << "Bounds\n";
        for (auto const& name : bounded) out << " 0 <= " << name << " <= 1\n";
        out << "Binaries\n";
        for (auto const& name : binaries) out << ' ' << name << '\n';
        out << "End\n";
    }
};

// Joins kind and indices with underscores: name("x", {3, 1, 4}) gives "x_3_1_4". The same names go
// into model.lp, into the start file and are looked up in the solver's answer by applied(), so the
// spelling must stay the same in all three.
std::string name(char const* kind, std::initializer_list<int> parts) {
    std::string out = kind;
    for (int part : parts) out += "_" + std::to_string(part);
    return out;
}

// The exact model of the search's problem. Units of hours 0 or that are never
// tried are left out (the small school has none).
LpModel build_model(Problem const& problem, generator::CostWeights const& w) {
    LpModel lp;
    int const periods = problem.periods;
    // The working days by their week index, not renumbered, so d in a variable name is still the
    // day of the grid.
    std::vector<int> days;
    for (int day = 0; day < generator::week_days; ++day) {
        if (problem.work_days[static_cast<size_t>(day)]) days.push_back(day);
    }
    // x is 1 when unit u has a lesson on day d in period p. These are the only binaries; every
    // other variable is continuous and is pushed to its right value by rows and the minimized
    // cost.
    auto x = [](int u, int d, int p) { return name("x", {u, d, p}); };
    int const unit_count = static_cast<int>(problem.units.size());
    for (int u = 0; u < unit_count; ++u) {
        auto const& unit = problem.units[static_cast<size_t>(u)];
        if (unit.blocked != generator::UnitBlock::None || unit.hours <= 0) continue;
        Expression hours;
        for (int d : days) {
            Expression day_count;
            for (int p = 0; p < periods; ++p) {
                lp.binaries.push_back(x(u, d, p));
                hours.add(1, x(u, d, p));
                day_count.add(1, x(u, d, p));
            }
            // Caps the unit's lessons on one day; the hours row after the day loop fixes their
            // total over the week.
            lp.row(name("daymax", {u, d}), day_count, "<=", unit.max_per_day);
            // y: the day is used (exact: at least each x, at most their sum).
            std::string const y = name("y", {u, d});
            // y can stay continuous: with no lesson the sum forces it to 0, and with at least one
            // x at 1 the yge row and the upper bound force it to exactly 1.
            lp.bounded.push_back(y);
            for (int p = 0; p < periods; ++p)
                lp.row(name("yge", {u, d, p}), Expression().add(1, y).add(-1, x(u, d, p)), ">=", 0);
            // A copy, since day_count is needed again without y for the even row below.
            Expression y_le = day_count;
            y_le.add(-1, y);
            lp.row(name("yle", {u, d}), y_le, ">=", 0);
            // Only neighbouring days that are both worked make a pair, so a day off between two
            // lessons' days costs nothing. The row asks a >= y(d) + y(d-1) - 1: both days used
            // gives 1, one of them gives 0, and minimizing keeps a no higher than that.
            if (d > 0 && problem.work_days[static_cast<size_t>(d - 1)]) {
                std::string const a = name("a", {u, d});
                lp.bounded.push_back(a);
                lp.row(name("adj", {u, d}), Expression().add(1, a).add(-1, y).add(-1, name("y", {u, d - 1})),
                       ">=", -1);
                lp.objective.add(w.adjacent_days, a);
            }
            if (unit.block) {
                // Runs on the day beyond the first: the splits.
                Expression splits;
                // The split count is at least the number of runs minus 1. Lessons in periods 0, 1
                // and 3 start runs at 0 and 3, so it is 1; on an empty day the row allows -1 and
                // the default lower bound keeps it at 0.
                std::string const split = name("sp", {u, d});
                splits.add(1, split);
                for (int p = 0; p < periods; ++p) {
                    std::string const start = name("st", {u, d, p});
                    lp.bounded.push_back(start);
                    Expression e;
                    // start >= x(p) - x(p-1), so it is forced to 1 only where a lesson follows a
                    // free period. Period 0 has no period before it, so a lesson there opens a run
                    // by itself.
                    e.add(1, start).add(-1, x(u, d, p));
                    if (p > 0) e.add(1, x(u, d, p - 1));
                    lp.row(name("run", {u, d, p}), e, ">=", 0);
                    splits.add(-1, start);
                }
                lp.row(name("split", {u, d}), splits, ">=", -1);
                lp.objective.add(w.block_split, split);
            } else {
                // The even share is the hours divided by the working days, rounded up: 7 hours
                // over 5 days give (7 + 4) / 5 = 2. Each lesson above that on a day costs one
                // scatter, so 3 on one day costs 1. The inner max avoids dividing by zero when
                // there are no working days.
                int const even = std::max(1, (unit.hours + static_cast<int>(days.size()) - 1) /
                                                 std::max<int>(1, static_cast<int>(days.size())));
                std::string const over = name("sd", {u, d});
                lp.free_nonnegative.push_back(over);
                Expression e = day_count;
                e.add(-1, over);
                lp.row(name("even", {u, d}), e, "<=", even);
                lp.objective.add(w.scatter, over);
            }
        }
        // An equality, so the solver can't save cost by leaving lessons out; a school that doesn't
        // fit makes the whole model infeasible.
        lp.row(name("hours", {u}), hours, "=", unit.hours);
        if (unit.block) {
            // A block unit is expected to use two periods a day, or one if its daily limit is 1.
            // With 5 hours and a limit of 3, per_day is 2 and needed is (5 + 1) / 2 = 3 days;
            // spreading it over 4 days costs one scatter.
            int const per_day = std::max(1, std::min(unit.max_per_day, 2));
            int const needed = (unit.hours + per_day - 1) / per_day;
            std::string const scatter = name("sc", {u});
            lp.free_nonnegative.push_back(scatter);
            Expression e;
            e.add(1, scatter);
            for (int d : days) e.add(-1, name("y", {u, d}));
            lp.row(name("scatter", {u}), e, ">=", -needed);
            lp.objective.add(w.scatter, scatter);
        }
    }
    // Branches and resources hold one lesson at a time.
    for (int s = 0; s < problem.section_count(); ++s) {
        // A unit shared by several branches appears in the row of each of them, so one x blocks
        // the slot for all its branches together. Slots that no unit can use get no row, as an LP
        // row needs at least one term.
        for (int d : days) {
            for (int p = 0; p < periods; ++p) {
                Expression e;
                for (int u = 0; u < unit_count; ++u) {
                    auto const& sections = problem.units[static_cast<size_t>(u)].sections;
                    if (std::find(sections.begin(), sections.end(), s) != sections.end())
                        e.add(1, x(u, d, p));
                }
                if (!e.empty()) lp.row(name("sec", {s, d, p}), e, "<=", 1);
            }
        }
    }
    for (int r = 0; r < static_cast<int>(problem.resources.size()); ++r) {
        auto const& resource = problem.resources[static_cast<size_t>(r)];
        // The units that need this resource, found once and used for all its rows. A resource
        // nobody needs adds no rows.
        std::vector<int> users;
        for (int u = 0; u < unit_count; ++u) {
            auto const& list = problem.units[static_cast<size_t>(u)].resources;
            if (std::find(list.begin(), list.end(), r) != list.end()) users.push_back(u);
        }
        if (users.empty()) continue;
        bool const teacher = resource.kind == generator::ResourceKind::Teacher;
        for (int d : days) {
            // busy[p] sums the users' x in period p. The res row keeps it at 0 or 1, and the gap
            // rows below depend on that to read it as a yes or no.
            std::vector<Expression> busy(static_cast<size_t>(periods));
            Expression day_total;
            for (int p = 0; p < periods; ++p) {
                // Unavailable slots are numbered day * width + period, with width and not periods
                // as the step; for such a slot the right side becomes 0 and no lesson fits.
                bool const away = std::find(resource.unavailable.begin(), resource.unavailable.end(),
                                            d * problem.width + p) != resource.unavailable.end();
                for (int u : users) {
                    busy[static_cast<size_t>(p)].add(1, x(u, d, p));
                    day_total.add(1, x(u, d, p));
                }
                lp.row(name("res", {r, d, p}), busy[static_cast<size_t>(p)], "<=", away ? 0 : 1);
            }
            // A cap at no_daily_cap or above means no limit, so the row is left out.
            if (resource.daily_cap < generator::no_daily_cap)
                lp.row(name("cap", {r, d}), day_total, "<=", resource.daily_cap);
            // Only teachers are priced for gaps and long runs; other resources need just the clash
            // and cap rows.
            if (!teacher) continue;
            // A gap: a free period with a lesson somewhere before and after.
            for (int p = 0; p < periods; ++p) {
                // pre is at least 1 from the first lesson of the day on, post from the start of
                // the day up to the last lesson. The monotone rows carry the 1 along: pre forwards
                // from p - 1, post backwards from p + 1.
                std::string const pre = name("pre", {r, d, p});
                std::string const post = name("post", {r, d, p});
                lp.bounded.push_back(pre);
                lp.bounded.push_back(post);
                Expression e = busy[static_cast<size_t>(p)];
                lp.row(name("preb", {r, d, p}), Expression(e).add(-1, pre), "<=", 0);
                lp.row(name("postb", {r, d, p}), Expression(e).add(-1, post), "<=", 0);
                if (p > 0)
                    lp.row(name("prem", {r, d, p}),
                           Expression().add(1, pre).add(-1, name("pre", {r, d, p - 1})), ">=", 0);
            }
            for (int p = periods - 2; p >= 0; --p)
                lp.row(name("postm", {r, d, p}),
                       Expression().add(1, name("post", {r, d, p})).add(-1, name("post", {r, d, p + 1})),
                       ">=", 0);
            // The first and last periods have no lesson on one side and can't be gaps. The row
            // asks gap >= pre(p-1) + post(p+1) - 1 - busy(p): with lessons in periods 1 and 3,
            // period 2 gives 1 + 1 - 1 - 0 = 1, while a lesson in period 2 brings it to 0.
            for (int p = 1; p + 1 < periods; ++p) {
                std::string const gap = name("g", {r, d, p});
                lp.free_nonnegative.push_back(gap);
                Expression e = busy[static_cast<size_t>(p)];
                e.add(1, gap).add(-1, name("pre", {r, d, p - 1})).add(-1, name("post", {r, d, p + 1}));
                lp.row(name("gap", {r, d, p}), e, ">=", -1);
                lp.objective.add(w.teacher_gap, gap);
            }
            // A period past the limit: it ends a window of limit + 1 busy ones.
            int const limit = resource.consecutive_limit;
            if (limit <= 0) continue;
            // Each window of limit + 1 periods is tested by its last one, so a long run is charged
            // once for every period too many. With a limit of 3, lessons in periods 0 to 4 fill
            // the windows ending at 3 and 4 and cost 2.
            for (int p = limit; p < periods; ++p) {
                std::string const over = name("o", {r, d, p});
                lp.free_nonnegative.push_back(over);
                Expression e;
                e.add(1, over);
                for (int q = p - limit; q <= p; ++q)
                    for (int u : users) e.add(-1, x(u, d, q));
                lp.row(name("over", {r, d, p}), e, ">=", -limit);
                lp.objective.add(w.consecutive, over);
            }
        }
    }
    return lp;
}

// ok stands for a usable timetable, proven best or not. With ok false the other fields may still
// be at their defaults, so callers test it first.
struct Solved {
    bool ok = false;
    std::string status;
    double objective = 0;
    double bound = 0;  // the best bound the solver proved
    std::map<std::string, double> values;
};

// Solves model.lp in `dir`; with `start` (x values in the solver's own
// solution format) from that timetable on.
Solved run_cbc(std::string const& cbc, std::filesystem::path const& dir, int seconds, std::string const& tag,
               std::filesystem::path const& start = {}) {
    auto const solution = dir / (tag + "-solution.txt");
    auto const log = dir / (tag + "-cbc.log");
    // cbc takes its commands from left to right: the model and the start must be read and the time
    // limit set before solve, and solu writes the answer after it.
    std::string command = cbc + " " + (dir / "model.lp").string();
    if (!start.empty()) command += " mips " + start.string();
    command += " sec " + std::to_string(seconds) + " solve solu " + solution.string() + " > " + log.string() +
               " 2>&1";
    Solved solved;
    // If the command fails, the result goes back with ok false and checked_cost turns it into -1.
    if (std::system(command.c_str()) != 0) return solved;
    std::ifstream in(solution);
    std::string first;
    if (!std::getline(in, first)) return solved;
    // The first line holds the status and the objective, as in "Optimal - objective value 120.00".
    // The status is the part before " - "; the number begins 15 characters after the start of
    // "objective value", the length of that phrase.
    solved.status = first.substr(0, first.find(" - "));
    auto const at = first.find("objective value");
    if (at != std::string::npos) solved.objective = std::atof(first.c_str() + at + 15);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string token;
        std::vector<std::string> parts;
        while (fields >> token) {
            // cbc puts "**" in front of entries that break a bound or row. Dropping it keeps the
            // columns in place: index, name, value, and then the reduced cost, which isn't used.
            if (token != "**") parts.push_back(token);
        }
        if (parts.size() >= 3) solved.values[parts[1]] = std::atof(parts[2].c_str());
    }
    std::ifstream summary(log);
    while (std::getline(summary, line)) {
        // The bound stands only in the log, 12 characters into the line after "Lower bound:". If
        // the log has several such lines the last one counts; with none the bound stays 0 unless
        // the solution is optimal.
        if (line.rfind("Lower bound:", 0) == 0) solved.bound = std::atof(line.c_str() + 12);
    }
    bool const optimal = solved.status.find("Optimal") != std::string::npos;
    // A proven optimum is its own bound.
    if (optimal) solved.bound = solved.objective;
    // A run stopped by the time limit still counts if it found a whole-number timetable. The
    // values of a merely relaxed solution are refused here, as are those of an infeasible model.
    solved.ok = optimal || (solved.status.find("Stopped") != std::string::npos &&
                            first.find("no integer solution") == std::string::npos);
    return solved;
}

// The solver's placements written into the model's grids.
Model applied(Model model, generator::Setup const& setup, Solved const& solved) {
    // The setup must come from the same instance as the solved model, because the unit index u
    // ties the variable names to units and origins.
    auto const& problem = setup.problem;
    for (int u = 0; u < static_cast<int>(problem.units.size()); ++u) {
        auto const& unit = problem.units[static_cast<size_t>(u)];
        for (int d = 0; d < generator::week_days; ++d) {
            for (int p = 0; p < problem.periods; ++p) {
                auto const found = solved.values.find(name("x", {u, d, p}));
                // A name missing from the answer counts as 0. The test against 0.5 absorbs the
                // solver's rounding, so 0.9999999 is a lesson and 0.0000001 is not.
                if (found == solved.values.end() || found->second < 0.5) continue;
                // The lists run side by side: lesson i of the unit's origin belongs to its branch
                // i. A shared unit is therefore written into all its branches in the same slot.
                for (size_t i = 0; i < unit.sections.size(); ++i) {
                    auto& section = model.sections[static_cast<size_t>(
                        setup.section_of[static_cast<size_t>(unit.sections[i])])];
                    section.grid.set({d, p}, setup.origins[static_cast<size_t>(u)].lessons[i]);
                }
            }
        }
    }
    return model;
}

// Counts only findings with one of these codes; what else schedule_check reports doesn't reject a
// timetable.
int hard_rule_breaks(Model const& model, Directory const& directory) {
    static char const* const hard[] = {"outside-periods",   "non-work-day",       "teacher-unavailable",
                                       "subject-daily-cap", "shared-out-of-sync", "room-clash",
                                       "teacher-clash",     "teacher-daily-cap"};
    int count = 0;
    for (auto const& finding : schedule_check(model, directory)) {
        for (char const* code : hard) count += finding.code == code ? 1 : 0;
    }
    return count;
}

// The solver's timetable scored by the generator's own cost model; -1 when it
// leaves hours out or breaks a hard rule (then the model is wrong).
double checked_cost(Solved const& solved, generator::Instance const& instance, generator::Setup const& setup,
                    int seed) {
    if (!solved.ok) return -1;
    Model const model = applied(instance.model, setup, solved);
    generator::GenerateOptions score_only;
    // With both step limits at 0 the generator has no steps to repair or improve with, so the
    // score describes the solver's own timetable.
    score_only.mode = generator::Mode::Fill;
    score_only.max_repair_steps = 0;
    score_only.max_improve_steps = 0;
    auto const scored = generator::generate(model, instance.directory, score_only);
    if (!scored || scored.value().stats.unplaced_hours != 0 ||
        hard_rule_breaks(model, instance.directory) != 0) {
        std::fprintf(stderr, "seed %d: the solver's timetable does not check\n", seed);
        return -1;
    }
    auto const& b = scored.value().score;
    // A difference is reported but doesn't reject the timetable, and the generator's score is what
    // gets returned. The parts are printed to show which cost term the two disagree on; the
    // tolerance of 0.01 lets rounding pass.
    if (std::abs(b.total - solved.objective) > 0.01)
        std::fprintf(stderr,
                     "seed %d: the solver's objective %.0f differs from the score %.0f (gaps %d late %d "
                     "imbalance %.1f splits %d scatter %d adjacent %d teacher gaps %d over %d)\n",
                     seed, solved.objective, b.total, b.section_gaps, b.late_starts, b.daily_imbalance,
                     b.block_splits, b.scatter, b.adjacent_days, b.teacher_gaps, b.consecutive_over);
    return b.total;
}

// The defaults describe a run that gave no timetable, so a skipped or failed run can be printed as
// it is.
struct Run {
    double cost = -1;  // -1: hours left unplaced
    double ms = 0;
    int adjacent_days = 0;
    generator::ScoreBreakdown parts;
};

void print_parts(char const* name, generator::ScoreBreakdown const& s) {
    std::printf("  %s: splits %d scatter %d adjacent %d teacher gaps %d over %d\n", name, s.block_splits,
                s.scatter, s.adjacent_days, s.teacher_gaps, s.consecutive_over);
}

// A generator run; with `start` its placements written as a solver start.
Run generate_run(generator::Instance const& instance, generator::GenerateOptions const& options,
                 std::filesystem::path const& start = {}) {
    Run run;
    // The time covers setup and search, but not the writing of the start file.
    auto const begin = std::chrono::steady_clock::now();
    auto generator = generator::Generator::start(instance.model, instance.directory, options,
                                                 generator::steady_run_clock());
    if (!generator) return run;
    auto const result = generator.value()->result();
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    // Returns before the start file is written, so that file exists only after a run with cost >=
    // 0; main tests this before handing it to the solver.
    if (result.stats.unplaced_hours != 0) return run;
    run.cost = result.score.total;
    run.adjacent_days = result.score.adjacent_days;
    run.parts = result.score;
    if (!start.empty()) {
        auto const& search = generator.value()->search();
        auto const& problem = generator.value()->setup().problem;
        std::ofstream out(start);
        // Mimics the header and columns of a cbc solution file, which is what mips reads: index,
        // name, value, reduced cost. Zeros are written too, so every x is given a value.
        out << "Stopped on time - objective value " << run.cost << "\n";
        int index = 0;
        for (int u = 0; u < static_cast<int>(problem.units.size()); ++u) {
            for (int d = 0; d < generator::week_days; ++d) {
                if (!problem.work_days[static_cast<size_t>(d)]) continue;
                for (int p = 0; p < problem.periods; ++p) {
                    // The names fit model.lp only if this generator's setup numbers its units like
                    // the setup build_model was given.
                    bool const here =
                        search.state().unit_at(u, d * problem.width + p) != generator::Placement::None;
                    out << index++ << ' ' << name("x", {u, d, p}) << ' ' << (here ? 1 : 0) << " 0\n";
                }
            }
        }
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    int sections = 4;
    int seeds = 3;
    int solver_seconds = 120;
    long long long_steps = 20000000;
    std::string cbc = "cbc";
    std::string keep;
    bool parts = false;
    // Options are read as pairs of name and value.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view const option = argv[i];
        char const* value = argv[i + 1];
        if (option == "--sections")
            sections = std::atoi(value);
        else if (option == "--seeds")
            seeds = std::atoi(value);
        else if (option == "--solver-seconds")
            solver_seconds = std::atoi(value);
        else if (option == "--long-steps")
            long_steps = std::atoll(value);
        else if (option == "--cbc")
            cbc = value;
        else if (option == "--keep")
            keep = value;
        else if (option == "--parts")
            parts = std::atoi(value) != 0;
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    // Starts the solver once and quits it, so that a missing program ends the run here instead of
    // filling the table with -1.
    if (std::system((cbc + " -quit > /dev/null 2>&1").c_str()) != 0) {
        std::fprintf(stderr, "%s not found: install coinor-cbc (scripts/setup does)\n", cbc.c_str());
        return 1;
    }
    std::printf(
        "%d branches, every period filled; solver %d s per run (from nothing, and from the long run's "
        "timetable); long run %lld improve steps\n",
        sections, solver_seconds, long_steps);
    std::printf(
        "| seed | hours | default cost (adjacent days) | default ms | long cost (adjacent days) | long s | "
        "solver "
        "cost | solver from long | solver bound |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (int seed = 1; seed <= seeds; ++seed) {
        generator::InstanceShape shape;
        shape.sections = sections;
        // Fixed at 40 with no unavailable hours for teachers, since the cost model above leaves
        // out branch gaps, late starts and daily balance and is exact only on a full week.
        shape.hours_per_section = 40;
        shape.unavailable_per_teacher = 0;
        shape.seed = static_cast<std::uint32_t>(seed);
        auto const instance = generator::build_instance(shape);
        auto setup = generator::build_setup(instance.model, instance.directory, {});
        if (!setup) {
            std::printf("| %d | setup failed |\n", seed);
            continue;
        }
        auto const& problem = setup.value().problem;
        int hours = 0;
        for (auto const& unit : problem.units) hours += unit.hours;

        // Without --keep all seeds use one directory named after the process, removed after each
        // seed; with it each seed keeps its own, with the model, solutions and logs.
        std::filesystem::path const dir = keep.empty() ? std::filesystem::temp_directory_path() /
                                                             ("kelvora-exact-" + std::to_string(::getpid()))
                                                       : std::filesystem::path(keep) / std::to_string(seed);
        std::filesystem::create_directories(dir);
        {
            // The block closes the file before the solver opens it; otherwise part of the model
            // could still be in the buffer.
            std::ofstream out(dir / "model.lp");
            build_model(problem, generator::CostWeights{}).write(out);
        }
        generator::GenerateOptions options;
        options.seed = static_cast<std::uint32_t>(seed);
        Run const fast = generate_run(instance, options);
        Run slow;
        // With --long-steps 0 the long run is skipped, its cost stays -1, and so the second solve
        // is skipped too.
        if (long_steps > 0) {
            options.max_improve_steps = long_steps;
            slow = generate_run(instance, options, dir / "start.txt");
        }
        double const cold =
            checked_cost(run_cbc(cbc, dir, solver_seconds, "cold"), instance, setup.value(), seed);
        // Left at its defaults when there is no start, which prints as a cost of -1 and a bound of
        // 0. The tags "cold" and "warm" keep the two solves' files apart in one directory.
        Solved warm_solved;
        if (slow.cost >= 0) warm_solved = run_cbc(cbc, dir, solver_seconds, "warm", dir / "start.txt");
        double const warm = checked_cost(warm_solved, instance, setup.value(), seed);
        // Only after both solves, as they read model.lp and start.txt from here.
        if (keep.empty()) std::filesystem::remove_all(dir);
        std::printf("| %d | %d | %.0f (%d) | %.0f | %.0f (%d) | %.1f | %.0f | %.0f | %.0f |\n", seed, hours,
                    fast.cost, fast.adjacent_days, fast.ms, slow.cost, slow.adjacent_days, slow.ms / 1000,
                    cold, warm, warm_solved.bound);
        if (parts) {
            print_parts("default", fast.parts);
            print_parts("long", slow.parts);
        }
        // A seed can take two solver limits, 240 seconds by default, so each row is shown as soon
        // as it is ready, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    return 0;
}
