/*
 * Checks how a file sent by the page gets its name and reaches the disk. The first tests cover the
 * two name steps: decode_file_name_header turns the header into text or nothing, and
 * clean_file_name makes a usable suggestion of it. The SaveFileCommand tests then run save_file as
 * a whole, with a dialog that answers as the test says, and look at the reply, the name offered
 * and what is left in a private folder. Windows has extra cases, because it reserves and rewrites
 * certain names.
 */
#include "save_file.h"
#include "file_name.h"

#include <gtest/gtest.h>
#include <unistd.h>
#if defined(_WIN32)
#include <windows.h>
#endif
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace kelvora::host {
namespace {

namespace fs = std::filesystem;

// No name and an empty name are different results. Broken escapes pass as plain text, so 100%
// stays as it is, but escapes that decode to bytes outside UTF-8 reject the whole header instead
// of being replaced. An encoded NUL is let through here; the cleaning step removes it.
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

// Characters that are not allowed are dropped, not replaced, and dots and spaces are trimmed from
// the front. So "  ..rapor: ocak .xlsx " loses its first four characters, the colon and the last
// space, and keeps the space before .xlsx. When nothing is left, the name is dosya.
TEST(FileNameCleaning, SuggestsASafeName) {
    struct Case {
        std::optional<std::string_view> proposed;
        std::string cleaned;
    };
    // Some literals are split because a hex escape takes every hex digit that follows it: written
    // in one piece, the c of control would become part of \x7F.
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
    // 245 letters and .xlsx make 250 characters. The cut keeps the first 200 and does not save the
    // extension.
    std::string ascii(245, 'a');
    ascii += ".xlsx";
    EXPECT_EQ(clean_file_name(ascii), std::string(200, 'a'));

    std::string turkish;
    // Each ğ takes two bytes in UTF-8, so the 200 letters that remain are 400 bytes. A limit
    // counted in bytes would keep only half of them.
    for (int i = 0; i < 250; ++i) turkish += "ğ";
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += "ğ";
    EXPECT_EQ(clean_file_name(turkish), expected);
}

// Gives each test its own folder on disk and a dialog with a prepared answer. The dialog records
// the request it was shown in offered, so a test can check the suggestion as well as the saved
// file.
class SaveFileCommand : public ::testing::Test {
protected:
    SaveFileCommand()
        : folder(fs::temp_directory_path() /
                 ("kelvora-save-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
        // Process ids are reused, so a folder of the same name may remain from an earlier run; its
        // files would spoil the checks on what is left on disk.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~SaveFileCommand() override {
        // With an error code, a failed clean-up is ignored. An exception leaving a destructor
        // would end the whole test program.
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
        // Without a value the header is left out altogether, which is not the same case as an
        // empty one.
        if (header) r.headers["x-file-name"] = *header;
        return r;
    }

    // Answers the dialog the way the test says and remembers what it offered.
    SaveDialog answer_with(SaveDialogAnswer answer) {
        // The answer is copied into the dialog, but offered is reached through this, so the dialog
        // must not be used after the fixture is gone.
        return [this, answer](const SaveDialogRequest& shown) {
            offered = shown;
            return answer;
        };
    }

    static SaveDialogAnswer chosen(fs::path path) {
        return {SaveDialogAnswer::Kind::Chosen, std::move(path), {}};
    }

    // Lists every name in the folder, so a forgotten temporary file shows up as an extra entry.
    std::vector<fs::path> entries() const {
        std::vector<fs::path> found;
        for (auto const& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename());
        return found;
    }

    static std::string read(const fs::path& path) {
        // Binary mode keeps Windows from translating line ends, which would make the comparison
        // with the sent bytes fail.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
    SaveDialogRequest offered;
};

TEST_F(SaveFileCommand, WritesTheBytesWhereTheUserChose) {
    std::string bytes(3 * 1024 * 1024 + 7, '\0');
    // Runs through all values from 0 to 250, including NUL and line ends: 0, 131, 11 and so on.
    // The pattern repeats every 251 bytes, which does not line up with the usual block sizes, so a
    // lost or repeated block would be noticed.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) % 251);
    auto target = folder / "rapor ocak.xlsx";
    // The header decodes to "  ..rapor: ocak.xlsx " and is cleaned to "rapor ocak.xlsx", which is
    // the name the dialog must offer.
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
    // Longer than the new content on purpose: writing over it without cutting it off would leave
    // the end of the old text behind.
    std::ofstream(target) << "eski içerik, daha uzun";
    EXPECT_EQ(save_file(request("yeni", "x.txt"), answer_with(chosen(target)), std::nullopt).body, "true");
    EXPECT_EQ(read(target), "yeni");
    // An empty body is a valid file, not a missing one, and replaces the earlier content with zero
    // bytes.
    EXPECT_EQ(save_file(request("", "x.txt"), answer_with(chosen(target)), std::nullopt).body, "true");
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(entries().size(), 1u);
}

TEST_F(SaveFileCommand, SuggestsDosyaWithoutAUsableHeader) {
    // Three ways to have no usable name: no header, raw bytes outside ASCII, and a header that
    // decodes to dots and a space only, of which cleaning leaves nothing.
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
    // Cancelling is a normal outcome, so the status is Ok and only the body tells it apart from a
    // saved file.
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
    // The wrong kind of payload has to be refused before the dialog opens, or the user would
    // choose a place for a file that is never written.
    EXPECT_FALSE(asked);

    auto not_a_path = save_file(
        request("x", "a.txt"),
        answer_with({SaveDialogAnswer::Kind::NotAPath, {}, "Seçilen konum bir dosya yolu değil: sftp://h/a"}),
        folder);
    EXPECT_EQ(not_a_path.status, ReplyStatus::Failed);
    // The text given by the dialog reaches the page unchanged, without the prefix that write
    // errors get.
    EXPECT_EQ(not_a_path.body, "Seçilen konum bir dosya yolu değil: sftp://h/a");
    EXPECT_TRUE(entries().empty());
}

TEST_F(SaveFileCommand, AFailedWriteNamesTheReasonAndLeavesNoPartialFile) {
    // The folder yok does not exist, and saving must report that instead of creating it.
    auto missing_folder =
        save_file(request("x", "a.txt"), answer_with(chosen(folder / "yok" / "a.txt")), folder);
    EXPECT_EQ(missing_folder.status, ReplyStatus::Failed);
#if defined(_WIN32)
    // The system's own text, in the user's language on a real Windows.
    EXPECT_EQ(missing_folder.body,
              "Dosya yazılamadı: " + std::system_category().message(ERROR_PATH_NOT_FOUND));
#else
    EXPECT_EQ(missing_folder.body, "Dosya yazılamadı: No such file or directory");
#endif

    // Renaming over a folder fails after the bytes are written: the
    // temporary file must go too.
    fs::create_directories(folder / "klasor" / "dolu");
    auto over_folder = save_file(request("x", "a.txt"), answer_with(chosen(folder / "klasor")), folder);
    EXPECT_EQ(over_folder.status, ReplyStatus::Failed);
    EXPECT_TRUE(over_folder.body.starts_with("Dosya yazılamadı: ")) << over_folder.body;
    EXPECT_EQ(entries(), std::vector<fs::path>{"klasor"});

#if defined(_WIN32)
    // A read-only file is not replaced, and keeps what it had.
    auto read_only = folder / "salt-okunur.txt";
    std::ofstream(read_only) << "eski";
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto refused = save_file(request("yeni", "a.txt"), answer_with(chosen(read_only)), folder);
    EXPECT_EQ(refused.status, ReplyStatus::Failed);
    EXPECT_EQ(refused.body, "Dosya yazılamadı: " + std::system_category().message(ERROR_ACCESS_DENIED));
    EXPECT_EQ(read(read_only), "eski");
    EXPECT_EQ(entries(), (std::vector<fs::path>{"klasor", "salt-okunur.txt"}));
    // Made writable again so that the read-only mark cannot get in the way of the fixture's
    // clean-up.
    fs::permissions(read_only, fs::perms::owner_all);
#else
    // A folder the process may not write to; root may write anywhere but
    // into sysfs.
    fs::path read_only = folder / "salt-okunur";
    if (::geteuid() == 0) {
        read_only = "/sys";
    } else {
        fs::create_directories(read_only);
        // Only the right to write is missing. The right to search stays, because the exists check
        // below could not look inside the folder without it.
        fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
    }
    auto refused = save_file(request("x", "a.txt"), answer_with(chosen(read_only / "kelvora-a.txt")), folder);
    EXPECT_EQ(refused.status, ReplyStatus::Failed);
    EXPECT_TRUE(refused.body.starts_with("Dosya yazılamadı: ")) << refused.body;
    // Something must follow the prefix, so the user learns a reason and not just that the write
    // failed.
    EXPECT_GT(refused.body.size(), std::string_view("Dosya yazılamadı: ").size());
    EXPECT_FALSE(fs::exists(read_only / "kelvora-a.txt"));
#endif
}

#if defined(_WIN32)
// What Windows itself does to names: devices in every folder, dots and
// spaces dropped at the end, drive letters and backslashes.
TEST(FileNameCleaning, AvoidsWhatWindowsDoesToNames) {
    struct Case {
        std::string_view proposed;
        std::string cleaned;
    };
    // The part before the first dot decides, whatever its case and even with a space after it:
    // NUL.tar.gz and "nul .txt" both get an underscore in front. COM10 and CONTROL are not devices
    // and stay as they are. In paths the colon and the backslashes are dropped, so C:rapor becomes
    // Crapor.
    std::vector<Case> cases{
        {"CON", "_CON"},
        {"con.txt", "_con.txt"},
        {"NUL.tar.gz", "_NUL.tar.gz"},
        {"nul .txt", "_nul .txt"},
        {"Aux", "_Aux"},
        {"prn.pdf", "_prn.pdf"},
        {"COM1.xlsx", "_COM1.xlsx"},
        {"lpt9", "_lpt9"},
        {"COM\xC2\xB9.txt", "_COM\xC2\xB9.txt"},
        {"CONOUT$", "_CONOUT$"},
        // Names that only start like a device are names.
        {"CONTROL.txt", "CONTROL.txt"},
        {"COM10.txt", "COM10.txt"},
        {"nulls.csv", "nulls.csv"},
        {"rapor CON.txt", "rapor CON.txt"},
        {"rapor.", "rapor"},
        {"rapor . . ", "rapor"},
        {"rapor.xlsx...", "rapor.xlsx"},
        {"C:\\Users\\okul\\rapor.xlsx", "CUsersokulrapor.xlsx"},
        {"C:rapor", "Crapor"},
        {"..\\..\\Windows\\win.ini", "Windowswin.ini"},
        {"\\\\sunucu\\pay\\liste.csv", "sunucupayliste.csv"},
        {". . .", "dosya"},
    };
    for (auto const& c : cases) EXPECT_EQ(clean_file_name(c.proposed), c.cleaned) << c.proposed;

    // A cut that ends on a dot or a space does not leave it.
    std::string long_name(199, 'a');
    // This makes 202 characters. The cut at 200 leaves 199 letters and the dot, and the dot is
    // then trimmed, so the result is 199 long.
    long_name += ". b";
    EXPECT_EQ(clean_file_name(long_name), std::string(199, 'a'));
}

// The char8_t string tells the path that the bytes are UTF-8. A plain std::string is read in the
// system's narrow encoding, which on Windows may garble the Turkish letters.
fs::path from_utf8(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

std::string to_utf8(const fs::path& path) {
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Each suggestion is saved under exactly that name: no device swallows the
// bytes and the system renames nothing.
TEST_F(SaveFileCommand, WindowsKeepsEverySuggestedName) {
    for (std::string_view header :
         {"NUL.txt", "con", "COM1.csv", "rapor.%20.", "%C3%96%C4%9Frenci%20%F0%9F%93%8A.xlsx"}) {
        auto ask = [&](const SaveDialogRequest& shown) {
            offered = shown;
            return chosen(folder / from_utf8(shown.suggested_name));
        };
        // The header text serves as the body too, so each file holds the name it was asked for. If
        // a device had taken the bytes, reading the file back would not give them.
        auto reply = save_file(request(std::string(header), std::string(header)), ask, folder);
        EXPECT_EQ(reply.body, "true") << header;
        auto path = folder / from_utf8(offered.suggested_name);
        EXPECT_EQ(read(path), header) << offered.suggested_name;
    }
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder))
        names.push_back(to_utf8(entry.path().filename()));
    // A directory is listed in no fixed order, so the names are sorted before comparing. The order
    // is by bytes: capitals come before small letters after the underscore, and Ö comes after all
    // ASCII.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"_COM1.csv", "_NUL.txt", "_con", "rapor", "Öğrenci 📊.xlsx"}));
}
#endif

}  // namespace
}  // namespace kelvora::host
