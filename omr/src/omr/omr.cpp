/*
 * Looks up sheet conditions by name and picks the right reader for a form's JSON. The names listed
 * in degradation_names must match the branches of degradation_named, which returns nothing for an
 * unknown name.
 */
#include "omr/omr.h"

namespace kelvora::omr {

const std::vector<std::string>& degradation_names() {
    static const std::vector<std::string> names = {"none",  "rotate3", "perspective8", "blur",
                                                   "noise", "dim",     "jpeg60",       "turned"};
    return names;
}

std::optional<Degradation> degradation_named(std::string_view name) {
    // Every photo but the clean one is a phone-quality JPEG.
    Degradation d;
    d.jpeg_quality = 90;
    if (name == "none") {
        d.jpeg_quality = 0;
    } else if (name == "rotate3") {
        d.rotation_degrees = 3;
    } else if (name == "perspective8") {
        d.perspective = 0.08;
    } else if (name == "blur") {
        d.blur_sigma = 1.8;
    } else if (name == "noise") {
        d.noise_sigma = 14;
    } else if (name == "dim") {
        d.dim_corner = 0.55;
    } else if (name == "jpeg60") {
        d.jpeg_quality = 60;
    } else if (name == "turned") {
        d.turned = true;
    } else {
        return std::nullopt;
    }
    return d;
}

// The order of tests matters: "fieldBlocks" marks a finished template, while "template_json" marks
// a wrapper that is opened by calling this function again. The rest, non-objects included, goes to
// template_from_design, which reports what it cannot read.
std::optional<Template> template_from_any(const Json& source, FormError& error) {
    if (source.is_object() && source.contains("fieldBlocks")) return template_from_json(source, error);
    if (source.is_object() && source.contains("template_json"))
        return template_from_any(source["template_json"], error);
    return template_from_design(source, error);
}

}  // namespace kelvora::omr
