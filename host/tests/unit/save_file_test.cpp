#include "save_file.h"
#include "file_name.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace kelvora::host {
namespace {

namespace fs = std::filesystem;

TEST(FileNameHeader, CountsOnlyPlainAsciiThatDecodesToUtf8) {
    using std::nullopt;
    struct Case {
        std::optional<std::string_view> header;
        std::optional<std::string> name;
    };
    std::vector<Case> cases{
        {"rapor.xlsx", "rapor.xlsx"},
        {"%C3%96%C4%9Frenci%20listesi.xlsx", "Öğrenci listesi.xlsx"},
        {"tab\there", "tab\there"},
        {"a%2Fb", "a/b"},
        {"100%", "100%"},
        {nullopt, nullopt},
        {"", ""},
        // Raw bytes instead of the encoded form.
        {"\xC3\x96grenci.xlsx", nullopt},
        {"line\nbreak", nullopt},
        {"del\x7F", nullopt},
        // Encoded, but not UTF-8.
        {"%FF%FE.txt", nullopt},
        {"%C4", nullopt},
        {"liste%00.xlsx", std::string("liste\0.xlsx", 11)},
    };
    for (auto const& c : cases)
        EXPECT_EQ(decode_file_name_header(c.header), c.name) << c.header.value_or("<missing>");
}

TEST(FileNameCleaning, SuggestsASafeName) {
    struct Case {
        std::optional<std::string_view> proposed;
        std::string cleaned;
    };
    std::vector<Case> cases{
        {std::nullopt, "dosya"},
        {"", "dosya"},
        {"  ..rapor: ocak .xlsx ", "rapor ocak .xlsx"},
        {". . .  ..", "dosya"},
        {"a\"b*c/d:e<f>g?h\\i|j.txt", "abcdefghij.txt"},
        {"tab\tand\x1F\x7F"
         "control",
         "tabandcontrol"},
        {"c1\xC2\x85\xC2\x9F"
         "x",
         "c1x"},  // U+0085 and U+009F are controls here
        {"\xC2\xA0\xE3\x80\x80"
         "ad\xE2\x80\x83",
         "ad"},  // no-break, ideographic and em spaces
        {". \xC2\xA0.gizli", "gizli"},
        {"Öğrenci Şubesi İçin Çizelge.pdf", "Öğrenci Şubesi İçin Çizelge.pdf"},
        {"\xFF\xFE", "dosya"},
        {std::string_view("liste\0.xlsx", 11), "liste.xlsx"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(clean_file_name(c.proposed), c.cleaned) << c.proposed.value_or("<none>");
}

TEST(FileNameCleaning, CutsAtTwoHundredCodePoints) {
    std::string ascii(245, 'a');
    ascii += ".xlsx";
    EXPECT_EQ(clean_file_name(ascii), std::string(200, 'a'));

    std::string turkish;
    for (int i = 0; i < 250; ++i) turkish += "ğ";
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += "ğ";
    EXPECT_EQ(clean_file_name(turkish), expected);
}

class SaveFileCommand : public ::testing::Test {
protected:
    SaveFileCommand()
        : folder(fs::temp_directory_path() /
                 ("kelvora-save-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~SaveFileCommand() override {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }

    CommandRequest request(std::string body, std::optional<std::string> header) {
        CommandRequest r;
        r.window_label = "main";
        r.command = "save_file";
        r.payload_kind = PayloadKind::Raw;
        r.body = std::move(body);
        if (header) r.headers["x-file-name"] = *header;
        return r;
    }

    // Answers the dialog the way the test says and remembers what it offered.
    SaveDialog answer_with(SaveDialogAnswer answer) {
        return [this, answer](const SaveDialogRequest& shown) {
            offered = shown;
            return answer;
        };
    }

    static SaveDialogAnswer chosen(fs::path path) {
        return {SaveDialogAnswer::Kind::Chosen, std::move(path), {}};
    }

    std::vector<fs::path> entries() const {
        std::vector<fs::path> found;
        for (auto const& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename());
        return found;
    }

    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
    SaveDialogRequest offered;
};

TEST_F(SaveFileCommand, WritesTheBytesWhereTheUserChose) {
    std::string bytes(3 * 1024 * 1024 + 7, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) % 251);
    auto target = folder / "rapor ocak.xlsx";
    auto reply =
        save_file(request(bytes, "%20%20..rapor%3A%20ocak.xlsx%20"), answer_with(chosen(target)), folder);
    EXPECT_EQ(reply.status, ReplyStatus::Ok);
    EXPECT_EQ(reply.body, "true");
    EXPECT_EQ(offered.suggested_name, "rapor ocak.xlsx");
    EXPECT_EQ(offered.start_folder, folder);
    EXPECT_EQ(read(target), bytes);
    EXPECT_EQ(entries(), std::vector<fs::path>{"rapor ocak.xlsx"});
}

TEST_F(SaveFileCommand, ReplacesAnExistingFileAndWritesEmptyBodies) {
    auto target = folder / "x.txt";
    std::ofstream(target) << "eski içerik, daha uzun";
    EXPECT_EQ(save_file(request("yeni", "x.txt"), answer_with(chosen(target)), std::nullopt).body, "true");
    EXPECT_EQ(read(target), "yeni");
    EXPECT_EQ(save_file(request("", "x.txt"), answer_with(chosen(target)), std::nullopt).body, "true");
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(entries().size(), 1u);
}

TEST_F(SaveFileCommand, SuggestsDosyaWithoutAUsableHeader) {
    for (std::optional<std::string> header :
         {std::optional<std::string>(), std::optional<std::string>("\xC3\x96.txt"),
          std::optional<std::string>("..%20..")}) {
        static_cast<void>(save_file(request("x", header), answer_with({}), std::nullopt));
        EXPECT_EQ(offered.suggested_name, "dosya");
        EXPECT_EQ(offered.start_folder, std::nullopt);
    }
}

TEST_F(SaveFileCommand, CancelAndRefusalsLeaveNothingOnDisk) {
    auto cancelled =
        save_file(request("x", "a.txt"), answer_with({SaveDialogAnswer::Kind::Cancelled, {}, {}}), folder);
    EXPECT_EQ(cancelled.status, ReplyStatus::Ok);
    EXPECT_EQ(cancelled.body, "false");

    auto json = request("{\"data\": 1}", "a.txt");
    json.payload_kind = PayloadKind::Json;
    bool asked = false;
    auto refused = save_file(
        json,
        [&](const SaveDialogRequest&) {
            asked = true;
            return chosen(folder / "a.txt");
        },
        folder);
    EXPECT_EQ(refused.status, ReplyStatus::Failed);
    EXPECT_EQ(refused.body, "Dosya içeriği ikili gövde olarak gönderilmeli");
    EXPECT_FALSE(asked);

    auto not_a_path = save_file(
        request("x", "a.txt"),
        answer_with({SaveDialogAnswer::Kind::NotAPath, {}, "Seçilen konum bir dosya yolu değil: sftp://h/a"}),
        folder);
    EXPECT_EQ(not_a_path.status, ReplyStatus::Failed);
    EXPECT_EQ(not_a_path.body, "Seçilen konum bir dosya yolu değil: sftp://h/a");
    EXPECT_TRUE(entries().empty());
}

TEST_F(SaveFileCommand, AFailedWriteNamesTheReasonAndLeavesNoPartialFile) {
    auto missing_folder =
        save_file(request("x", "a.txt"), answer_with(chosen(folder / "yok" / "a.txt")), folder);
    EXPECT_EQ(missing_folder.status, ReplyStatus::Failed);
    EXPECT_EQ(missing_folder.body, "Dosya yazılamadı: No such file or directory");

    // Renaming over a folder fails after the bytes are written: the
    // temporary file must go too.
    fs::create_directories(folder / "klasor" / "dolu");
    auto over_folder = save_file(request("x", "a.txt"), answer_with(chosen(folder / "klasor")), folder);
    EXPECT_EQ(over_folder.status, ReplyStatus::Failed);
    EXPECT_TRUE(over_folder.body.starts_with("Dosya yazılamadı: ")) << over_folder.body;
    EXPECT_EQ(entries(), std::vector<fs::path>{"klasor"});

    // A folder the process may not write to; root may write anywhere but
    // into sysfs.
    fs::path read_only = folder / "salt-okunur";
    if (::geteuid() == 0) {
        read_only = "/sys";
    } else {
        fs::create_directories(read_only);
        fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
    }
    auto refused = save_file(request("x", "a.txt"), answer_with(chosen(read_only / "kelvora-a.txt")), folder);
    EXPECT_EQ(refused.status, ReplyStatus::Failed);
    EXPECT_TRUE(refused.body.starts_with("Dosya yazılamadı: ")) << refused.body;
    EXPECT_GT(refused.body.size(), std::string_view("Dosya yazılamadı: ").size());
    EXPECT_FALSE(fs::exists(read_only / "kelvora-a.txt"));
}

}  // namespace
}  // namespace kelvora::host
