#pragma once

#include "http/router.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::api {

// A kind of record that belongs to one student of the institution: notes,
// lesson packages and the like. Every call names the student; the student
// must be a live registration of the caller's institution, and a record is
// only found, changed or removed through the student it belongs to.
struct StudentRecords {
    // The record collection, e.g. "lesson_packages".
    std::string collection;
    // The record field that holds the student's id.
    std::string owner_field = "student_id";
    // The request parameter that names the student.
    std::string owner_param = "student_id";
    // Shown when the named record is not the student's, or not there.
    std::string not_found;
    // Checks a create or update body and returns the fields to store; throws
    // ApiError (400) with a Turkish message on bad input. The owner field is
    // added on create and never changed on update.
    std::function<nlohmann::json(const nlohmann::json& body)> fields;
    // Paged lists (page, limit) answer with the paging envelope; otherwise the
    // list holds all of the student's records, oldest first.
    bool paged = false;
    // The permission area of the student's pages ("ROLE_APPLICATIONS"): list
    // needs the area's id, create, update and delete its _CREATE, _EDIT and
    // _DELETE ids. Empty: any signed-in user.
    std::string area;
    // What update needs, when not the area's _EDIT id.
    std::optional<http::Permission> update_permission = std::nullopt;
};

// Registers GET base/list and POST base/create, base/update and base/delete.
// Create answers with the stored record, update with the changed record,
// delete with {"success": true}; update and delete name the record by "id".
void register_student_records(http::Router& router, const std::string& base, StudentRecords kind);

}  // namespace kelvora::api
