/*
 * Holds the fixed word lists from which seed_people puts together students, parents and employees.
 * The accessors hand out views of constant arrays, so nothing is copied and the lists cannot be
 * changed through them. Names are picked by position, so reordering, adding or removing entries
 * changes the people a given random seed produces.
 */
#include "seed/turkish_names.h"

#include <array>

namespace kelvora::seed {

namespace {

// The stated size must match the entries: too many do not compile, while too few leave empty names
// at the end that can still be drawn.
constexpr std::array<std::string_view, 40> k_female{
    "Ayşe",   "Fatma", "Zeynep", "Elif",  "Emine", "Hatice", "Merve", "Büşra",  "Esra",   "Özlem",
    "Gülşen", "Şeyma", "İrem",   "Ceren", "Ebru",  "Derya",  "Sibel", "Tuğba",  "Yağmur", "Damla",
    "Nur",    "Gizem", "Melike", "Hilal", "Ecrin", "Defne",  "Eylül", "Azra",   "Nehir",  "Asya",
    "Öykü",   "Çağla", "Sude",   "Beren", "Ela",   "Duru",   "Nisa",  "Meryem", "Buse",   "Aslı"};
constexpr std::array<std::string_view, 40> k_male{
    "Mehmet", "Mustafa", "Ahmet", "Ali",   "Hüseyin", "Hasan",  "İbrahim", "İsmail", "Osman",  "Yusuf",
    "Murat",  "Ömer",    "Emre",  "Burak", "Can",     "Cem",    "Deniz",   "Eren",   "Furkan", "Gökhan",
    "Kerem",  "Barış",   "Çağrı", "Doğan", "Umut",    "Serkan", "Tolga",   "Uğur",   "Volkan", "Yiğit",
    "Berk",   "Arda",    "Efe",   "Alp",   "Kaan",    "Mert",   "Onur",    "Selim",  "Tuna",   "Şahin"};
// Some entries, such as Can and Doğan, are male first names too; the lists are drawn from
// separately, so a person may get the same word twice.
constexpr std::array<std::string_view, 48> k_surnames{
    "Yılmaz",  "Kaya",    "Demir",  "Şahin",   "Çelik",  "Yıldız", "Yıldırım", "Öztürk",
    "Aydın",   "Özdemir", "Arslan", "Doğan",   "Kılıç",  "Aslan",  "Çetin",    "Kara",
    "Koç",     "Kurt",    "Özkan",  "Şimşek",  "Polat",  "Özcan",  "Korkmaz",  "Çakır",
    "Erdoğan", "Yavuz",   "Can",    "Acar",    "Güneş",  "Aksoy",  "Aktaş",    "Bulut",
    "Güler",   "Tekin",   "Uçar",   "Karaca",  "Ünal",   "Işık",   "Gündoğdu", "Taş",
    "Bozkurt", "Keskin",  "Erdem",  "Türkmen", "Çiftçi", "Sarı",   "Altun",    "Ekinci"};
constexpr std::array<std::string_view, 14> k_titles{"Matematik Öğretmeni", "Türk Dili ve Edebiyatı Öğretmeni",
                                                    "Fizik Öğretmeni",     "Kimya Öğretmeni",
                                                    "Biyoloji Öğretmeni",  "İngilizce Öğretmeni",
                                                    "Tarih Öğretmeni",     "Coğrafya Öğretmeni",
                                                    "Rehber Öğretmen",     "Beden Eğitimi Öğretmeni",
                                                    "Muhasebe Uzmanı",     "Öğrenci İşleri Sorumlusu",
                                                    "Müdür Yardımcısı",    "Sekreter"};

}  // namespace

// The array and its literals last as long as the program, so callers may keep the span and its
// elements.
std::span<const std::string_view> female_names() {
    return k_female;
}
std::span<const std::string_view> male_names() {
    return k_male;
}
std::span<const std::string_view> surnames() {
    return k_surnames;
}
std::span<const std::string_view> staff_titles() {
    return k_titles;
}

}  // namespace kelvora::seed
