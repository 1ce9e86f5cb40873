// The learning outcomes an answer key's questions point at (one national list,
// the same for every institution), and the answer keys of the institution's
// earlier exams, offered again in the exam wizard.

#include "api/omr_store.h"
#include "api/registry.h"
#include "http/api_error.h"

#include <array>

namespace kelvora::api {

namespace {

using omr_store::Json;
using omr_store::ordered;

// Holds pointers to string literals, which lets the whole table be a compile-time constant without
// any allocation.
struct Gain {
    int id;
    // Sent to the client as it stands, including the dotted form in "Türkçe.Dil Bilgisi".
    const char* lesson;
    const char* code;
    const char* description;
};

// Ids are stable: stored answer keys refer to them.
constexpr std::array k_gains{
    Gain{1, "Türkçe", "T.8.3.5",
         "Bağlamdan hareketle bilmediği kelime ve kelime gruplarının anlamını tahmin eder."},
    Gain{2, "Türkçe", "T.8.3.14", "Metinle ilgili sorular sorar."},
    Gain{3, "Türkçe", "T.8.3.18", "Metindeki yardımcı fikirleri belirler."},
    Gain{4, "Türkçe", "T.8.3.29", "Metinde ana fikir ve yardımcı fikirleri belirler."},
    Gain{5, "Türkçe.Dil Bilgisi", "T.8.4.9", "Fiilimsilerin cümledeki işlevlerini kavrar."},
    Gain{6, "Matematik", "M.8.1.1.1", "Verilen pozitif tam sayıların pozitif tam sayı çarpanlarını bulur."},
    Gain{7, "Matematik", "M.8.1.2.1",
         "Tam sayıların kendileri ile tekrarlı çarpımını üslü ifade olarak yazar."},
    Gain{8, "Matematik", "M.8.1.3.1",
         "Tam kare pozitif tam sayılarla bu sayıların karekökleri arasındaki ilişkiyi belirler."},
    Gain{9, "Matematik", "M.8.2.1.1", "Cebirsel ifadelerin çarpımını yapar."},
    Gain{10, "Geometri", "M.8.3.1.1", "Üçgende kenarortay, açıortay ve yüksekliği inşa eder."},
    Gain{11, "Fen Bilimleri", "F.8.1.1.1", "Mevsimlerin oluşumuna yönelik tahminlerde bulunur."},
    Gain{12, "Fen Bilimleri", "F.8.2.1.1",
         "Nükleotid, gen, DNA ve kromozom kavramlarını açıklayarak bu kavramlar arasında ilişki kurar."},
    Gain{13, "Fizik", "F.8.3.1.1", "Basit makinelerin sağladığı avantajları örnekler üzerinden açıklar."},
    Gain{14, "Kimya", "F.8.4.1.1", "Periyodik sistemde elementlerin sınıflandırılışını açıklar."},
    Gain{15, "Biyoloji", "F.8.5.1.1",
         "Besin zincirindeki üretici, tüketici ve ayrıştırıcılara örnekler verir."},
    Gain{16, "İnkılap Tarihi ve Atatürkçülük", "İTA.8.1.1",
         "Avrupa'daki gelişmelerin Osmanlı Devleti'ne etkilerini kavrar."},
    Gain{17, "İnkılap Tarihi ve Atatürkçülük", "İTA.8.2.1", "Birinci Dünya Savaşı'nın sebeplerini açıklar."},
    Gain{18, "Sosyal Bilgiler", "SB.7.1.1", "Kendi ilgi, yetenek ve değerlerini tanır."},
    Gain{19, "Coğrafya", "SB.7.3.1", "Nüfusun dağılışını etkileyen faktörleri açıklar."},
    Gain{20, "Din Kültürü ve Ahlak Bilgisi", "DKAB.8.1.1", "Kader ve kaza kavramlarını açıklar."},
    Gain{21, "Din Kültürü ve Ahlak Bilgisi", "DKAB.8.2.1", "Zekâtın anlamını ve önemini açıklar."},
    Gain{22, "İngilizce", "E8.1.R1", "Arkadaşlık üzerine kısa metinlerde ana fikri bulur."},
    Gain{23, "İngilizce", "E8.2.L1", "Gençlik hayatına dair sözlü metinlerde ayrıntıları belirler."},
};

// The institution is asked for but its id is not used, since the answer is the same for all of
// them.
http::Response gains_list(http::Call& call) {
    (void)call.company_id();
    Json out = Json::array();
    // Code and description each go out under two names: gain_code equals code, and
    // gain_description equals name. A change to one of a pair has to be made to the other.
    for (const auto& g : k_gains)
        out.push_back({{"id", g.id},
                       {"lesson", g.lesson},
                       {"gain_code", g.code},
                       {"gain_description", g.description},
                       {"code", g.code},
                       {"name", g.description}});
    return ordered(200, out);
}

// The key of each of the institution's earlier exam codes, newest first.
http::Response answer_keys(http::Call& call) {
    const auto company_id = call.company_id();
    auto session = call.app.db().reader();
    // Gives one row per exam code. With a single MIN() in the query, SQLite takes the plain
    // columns from the row that holds the minimum, so name and key belong to the id shown. Empty
    // keys are dropped before grouping: if exams 4 and 7 share a code and 4 has '[]', the row
    // shows exam 7. The order goes by that lowest id, so a later exam under an old code does not
    // move it up.
    auto rows = session.prepare(
        "SELECT MIN(id), name, answer_key FROM omr_exams WHERE company_id = ? AND answer_key <> '[]' "
        "GROUP BY exam_code ORDER BY MIN(id) DESC LIMIT 200");
    rows.bind_all(company_id);
    Json out = Json::array();
    while (rows.step()) {
        auto key = Json::parse(rows.text(2), nullptr, false);
        // Unreadable text parses to a discarded value, which is no array either. Such rows are
        // skipped after the LIMIT, so fewer than 200 can come back even when more exist.
        if (!key.is_array()) continue;
        // The key is wrapped under answer_key_and_achievements, so the client has to unwrap one
        // level. It is moved because the row has no further use for it.
        out.push_back({{"id", rows.int64(0)},
                       {"name", rows.text(1)},
                       {"answer_key", {{"answer_key_and_achievements", std::move(key)}}}});
    }
    return ordered(200, out);
}

}  // namespace

void register_omr_gains(http::Router& router) {
    using http::Action;
    using http::needs;
    // Outcomes are needed while a key is written or changed, so either exam role is enough.
    router.get("/omr/gains/list", http::needs_any({"ROLE_OPTICAL_EXAMS_CREATE", "ROLE_OPTICAL_EXAMS_EDIT"}),
               gains_list);
    // Earlier keys are offered only when a new exam is being made, hence the Create right.
    router.get("/omr/answer_keys", needs("ROLE_OPTICAL_EXAMS", Action::Create), answer_keys);
}

}  // namespace kelvora::api
