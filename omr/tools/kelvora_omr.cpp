// kelvora-omr: reads, renders and measures optical sheets from the command line.
//
//   kelvora-omr read IMAGE --template FILE [--overlay OUT.jpg]
//   kelvora-omr render TEMPLATE --answers FILE [--out FILE] [--degrade NAME]
//   kelvora-omr template DESIGN
//   kelvora-omr detect-page IMAGE [--out FILE]
//   kelvora-omr detect-region IMAGE --region X,Y,W,H [--bubble W,H]
//
// Every command prints one JSON object; failures print {"error": "..."} and exit 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "omr/omr.h"

namespace omr = kelvora::omr;

namespace {

// Returns the exit code, so a command can end with `return fail(...)`. The error goes to standard
// output because callers read their JSON there.
int fail(const std::string& message) {
    std::cout << omr::Json{{"error", message}}.dump() << "\n";
    return 1;
}

// Nothing is returned when the file cannot be opened, while an empty file gives an empty string.
// Binary mode keeps image bytes unchanged.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// If the file cannot be opened, the stream is already in a failed state, the write does nothing
// and the result is false.
bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Option names are stored without their dashes.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

Arguments parse(int argc, char** argv) {
    Arguments out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option takes the next argument as its value, whatever it looks like; a last argument
        // with dashes but no value ends up among the positional ones. `read a.jpg --template
        // f.json` gives the positionals read and a.jpg and the option template = f.json. A
        // repeated option keeps its last value.
        if (arg.starts_with("--") && i + 1 < argc) {
            out.options[arg.substr(2)] = argv[++i];
        } else {
            out.positional.push_back(arg);
        }
    }
    return out;
}

// Sets `error` whenever it returns nothing, so callers can pass it straight to fail(). Invalid
// JSON is not caught here: it reaches template_from_any as a discarded value, and the message
// comes from there.
std::optional<omr::Template> load_template(const std::string& path, std::string& error) {
    const auto text = read_file(path);
    if (!text) {
        error = "Şablon dosyası okunamadı: " + path;
        return std::nullopt;
    }
    const auto json = omr::Json::parse(*text, nullptr, false);
    omr::FormError form_error;
    auto form = omr::template_from_any(json, form_error);
    if (!form) error = form_error.message;
    return form;
}

// Sizes are handled in two steps, a preferred side while decoding and then a limit of 2400. A
// --region is applied to the image returned here, so its coordinates refer to that image and not
// to the file's own pixels where the size was changed.
std::optional<cv::Mat> load_image(const std::string& path, std::string& error) {
    const auto bytes = read_file(path);
    if (!bytes) {
        error = "Görsel okunamadı: " + path;
        return std::nullopt;
    }
    omr::DecodeLimits limits;
    limits.prefer_side = 1600;
    auto decoded = omr::decode_image(*bytes, limits);
    if (decoded.gray.empty()) {
        error = decoded.error;
        return std::nullopt;
    }
    return omr::limit_side(decoded.gray, 2400);
}

// Empty text gives an empty list, and a part that is not a number becomes 0, so "1,,3" gives 1, 0,
// 3. Callers check how many numbers they got.
std::vector<double> numbers(const std::string& text) {
    std::vector<double> out;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) out.push_back(std::strtod(part.c_str(), nullptr));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments args = parse(argc, argv);
    // Each command needs a target, so this is checked before the command's name. Wrong usage exits
    // with 2 and writes to standard error, unlike the JSON failures with exit code 1.
    if (args.positional.size() < 2) {
        std::cerr
            << "usage: kelvora-omr read IMAGE --template FILE | render TEMPLATE --answers FILE [--out FILE] "
               "[--degrade NAME] | template DESIGN | detect-page IMAGE | detect-region IMAGE --region "
               "X,Y,W,H\n";
        return 2;
    }
    const std::string& command = args.positional[0];
    const std::string& target = args.positional[1];
    std::string error;
    // A missing option and an empty one look the same to the commands: both give an empty string.
    const auto option = [&](const std::string& name) {
        const auto found = args.options.find(name);
        return found == args.options.end() ? std::string() : found->second;
    };

    if (command == "read") {
        // Without --template the path is empty, the file cannot be opened, and the command ends
        // with that error.
        const auto form = load_template(option("template"), error);
        if (!form) return fail(error);
        const auto image = load_image(target, error);
        if (!image) return fail(error);
        const auto reading = omr::read_sheet(*image, *form);
        if (!reading.error.empty()) return fail(reading.error);
        omr::Json out = reading.to_json();
        if (const std::string path = option("overlay"); !path.empty()) {
            // The picture is written before anything is printed, so a failed write still leaves a
            // single JSON object on the output.
            if (!write_file(path, omr::encode_jpeg(omr::overlay(reading, *form), 80)))
                return fail("Yazılamadı: " + path);
            out["overlay"] = path;
        }
        std::cout << out.dump() << "\n";
        return 0;
    }
    if (command == "render") {
        const auto form = load_template(target, error);
        if (!form) return fail(error);
        omr::Answers answers;
        // Without --answers the map stays empty and a blank form is drawn.
        if (const std::string path = option("answers"); !path.empty()) {
            const auto text = read_file(path);
            if (!text) return fail("Cevap dosyası okunamadı: " + path);
            answers = omr::answers_from_json(omr::Json::parse(*text, nullptr, false));
        }
        const std::string name = option("degrade").empty() ? "none" : option("degrade");
        auto degradation = omr::degradation_named(name);
        if (!degradation) return fail("Bilinmeyen bozulma: " + name);
        // With no degradation the photo side is set to 0. An explicit --side is applied afterwards
        // and so wins over this.
        if (name == "none") degradation->photo_side = 0;
        if (const std::string side = option("side"); !side.empty()) degradation->photo_side = std::stoi(side);
        const std::string path = option("out").empty() ? "sheet.png" : option("out");
        // A JPEG file name needs a quality above zero to get the JPEG encoder below. A
        // degradation's own quality is kept; otherwise 90 is used, as for `--out a.jpg` without
        // --degrade.
        if (path.ends_with(".jpg") || path.ends_with(".jpeg"))
            degradation->jpeg_quality = degradation->jpeg_quality > 0 ? degradation->jpeg_quality : 90;
        const cv::Mat sheet = omr::render_sheet(*form, answers);
        // Works on pixels and encodes separately, because the size of the finished picture is
        // reported below.
        const cv::Mat photo = omr::photograph_pixels(sheet, *degradation);
        // The quality chooses the encoder: above zero writes JPEG, otherwise PNG.
        const auto bytes = degradation->jpeg_quality > 0 ? omr::encode_jpeg(photo, degradation->jpeg_quality)
                                                         : omr::encode_png(photo);
        if (!write_file(path, bytes)) return fail("Yazılamadı: " + path);
        std::cout << omr::Json{{"image", path}, {"width", photo.cols}, {"height", photo.rows}}.dump() << "\n";
        return 0;
    }
    if (command == "template") {
        const auto text = read_file(target);
        if (!text) return fail("Tasarım dosyası okunamadı: " + target);
        const auto design = omr::Json::parse(*text, nullptr, false);
        omr::FormError form_error;
        const auto form = omr::template_from_design(design, form_error);
        if (!form) return fail(form_error.message);
        // The design is passed along so that the printed template carries it under "design".
        std::cout << omr::template_json(*form, design).dump() << "\n";
        return 0;
    }
    if (command == "detect-page") {
        const auto image = load_image(target, error);
        if (!image) return fail(error);
        const auto page = omr::detect_page(*image);
        // The dimensions are those of the detected page, not of the input image, so they match the
        // picture written by --out.
        omr::Json out{{"pageDimensions", {page.page.cols, page.page.rows}},
                      {"bubbleDimensions", {page.bubble.width, page.bubble.height}},
                      {"alignment", page.alignment},
                      {"pageCropped", page.page_cropped},
                      {"warnings", page.warnings}};
        if (const std::string path = option("out"); !path.empty()) {
            if (!write_file(path, omr::encode_png(page.page))) return fail("Yazılamadı: " + path);
            out["normalizedImage"] = path;
        }
        std::cout << out.dump() << "\n";
        return 0;
    }
    if (command == "detect-region") {
        const auto image = load_image(target, error);
        if (!image) return fail(error);
        const auto region = numbers(option("region"));
        // A missing --region gives an empty list and is refused here too, before the elements are
        // used.
        if (region.size() != 4) return fail("--region X,Y,W,H gerekli.");
        const auto bubble = numbers(option("bubble"));
        // The bubble size is optional. Anything but two numbers gives a zero size, and the
        // detection then runs without a given size.
        const cv::Size2d size = bubble.size() == 2 ? cv::Size2d(bubble[0], bubble[1]) : cv::Size2d();
        const auto found =
            omr::detect_region(*image,
                               cv::Rect(static_cast<int>(region[0]), static_cast<int>(region[1]),
                                        static_cast<int>(region[2]), static_cast<int>(region[3])),
                               size);
        std::cout << found.to_json().dump() << "\n";
        return 0;
    }
    return fail("Bilinmeyen komut: " + command);
}
