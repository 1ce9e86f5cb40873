#pragma once

// The plan check's working state, shared by plan_check.cpp (each branch on
// its own) and plan_check_resources.cpp (what branches share: teachers, rooms,
// shared lessons, locked slots). Nothing else includes this header.

#include "directory.h"
#include "finding.h"
#include "model.h"
#include "model_index.h"

#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kelvora::engine::plan_checking {

class PlanChecker {
public:
    PlanChecker(Model const& model, Directory const& directory, std::span<std::string const> keys);

    std::vector<Finding> run();

private:
    Finding& add(std::string code, Severity severity, std::string message);
    Finding& add_for(Section const& section, PlanItem const* row, std::string code, Severity severity,
                     std::string message);
    bool teacher_usable(std::string const& id) const;

    // Each branch on its own (plan_check.cpp).
    void check_section(int s);
    void check_locks(int s, Section const& section, std::string const& name);
    void check_locked_rows(int s, Section const& section, std::string const& name);
    void check_capacity(int s, Section const& section, std::string const& name);
    void check_row(Section const& section, PlanItem const& row, std::string const& name,
                   std::unordered_set<std::string>& keys);
    // Parts taught at the same time need their own teacher and their own room.
    void check_split_parts(Section const& section, PlanItem const& row, std::string const& name,
                           std::string const& subject);
    // The teacher-related findings of one row or part. `who` is the A of the
    // messages: "S dersinin" or "S bölünen grubunda P parçasının".
    void check_teacher_of(Section const& section, PlanItem const& row, std::string const& name,
                          std::optional<std::string> const& teacher, std::string const& who, bool part);
    void check_teacher_days(Section const& section, PlanItem const& row, std::string const& name,
                            std::string const& subject, std::vector<std::string> const& teachers);

    // What the branches share (plan_check_resources.cpp).
    // Planned hours per teacher and per room over the checked branches, each
    // shared lesson counted once.
    struct Load {
        long long hours = 0;
        std::set<std::string> shared;
    };
    template <typename Key>
    void collect(Key key_of, std::vector<std::string>& order, std::unordered_map<std::string, Load>& loads);
    void check_teachers();
    void check_rooms();
    void check_shared_definitions();
    void check_lock_clashes();
    template <typename Units>
    void report_lock_clash(Slot slot, Units const& at, bool teachers);

    Model const& m_model;
    Directory const& m_directory;
    ModelIndex m_index;
    std::set<std::string, std::less<>> m_keys;
    int m_periods;
    int m_days;
    std::vector<Finding> m_findings;
};

}  // namespace kelvora::engine::plan_checking
