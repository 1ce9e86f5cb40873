// The optical reading library: one header for its users.
#pragma once

#include "omr/builtin_forms.h"
#include "omr/codec.h"
#include "omr/form.h"
#include "omr/page.h"
#include "omr/reader.h"
#include "omr/render.h"
#include "omr/text.h"

namespace kelvora::omr {

// The test and benchmark sheet conditions by name: "none", "rotate3",
// "perspective8", "blur", "noise", "dim", "jpeg60", "turned".
std::optional<Degradation> degradation_named(std::string_view name);
const std::vector<std::string>& degradation_names();

// Reads a template file's JSON: a `template_json` (with `fieldBlocks`) or a design (with `blocks`).
std::optional<Template> template_from_any(const Json& source, FormError& error);

}  // namespace kelvora::omr
