/*
 * Writes the demo records behind the page frame through the caller's session, leaving the commit
 * to the caller. Notices go to both institutions, messages and current accounts to the first, and
 * the payment workplace to the second. The administrator must already be in the users table,
 * because the messages are addressed by looking that account up.
 */
#include "seed/frame_seed.h"

#include "db/record_store.h"

namespace kelvora::seed {

namespace {

// Gives the id in the first matching row, or 0 when no user has this address.
std::int64_t user_id_of(db::Session& s, std::string_view email) {
    auto row = s.prepare("SELECT id FROM users WHERE email = ?");
    row.bind_all(email);
    return row.step() ? row.int64(0) : 0;
}

}  // namespace

void seed_frame_data(db::Session& s, std::int64_t main_id, std::int64_t second_id) {
    const std::pair<std::string_view, std::string_view> notices[] = {
        {"Yeni dönem kayıtları başladı",
         "2025-2026 eğitim öğretim yılı kesin kayıt işlemleri panelden yapılabilir."},
        {"Veli toplantısı hatırlatması", "Cuma günü 17.00'de 9. sınıf veli toplantısı yapılacaktır."},
        {"Sistem bakımı", "Pazar gecesi 02.00-03.00 arasında kısa süreli bakım çalışması yapılacaktır."},
    };
    for (auto [title, content] : notices) {
        db::records::insert(s, "notifications", main_id, {{"title", title}, {"content", content}});
        db::records::insert(s, "notifications", second_id, {{"title", title}, {"content", content}});
    }
    // seed_demo_data inserts the users earlier in the same transaction, so this lookup sees the
    // row before anything is committed.
    auto admin = user_id_of(s, "yonetici@demo.kelvora.test");
    for (int i = 0; i < 3; ++i)
        db::records::insert(s, "private_messages", main_id,
                            {{"to_user_id", admin},
                             {"is_read", false},
                             {"text", "Merhaba, görüşme talebim hakkında dönüş yapabilir misiniz?"}});
    for (std::string_view name :
         {"Ofis Kırtasiye Ltd. Şti.", "Servis Taşımacılık A.Ş.", "Yemekhane Hizmetleri"})
        db::records::insert(s, "current_accounts", main_id, {{"name", name}, {"balance", 0}});
    // Only the second branch has finished its online-payment workplace set-up.
    db::records::insert(s, "payment_workplaces", second_id,
                        {{"status", "APPROVED"}, {"sub_merchant_key", "yerel-test-uye-isyeri"}});
}

}  // namespace kelvora::seed
