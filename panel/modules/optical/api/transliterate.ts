const ASCII: Record<string, string> = {
  ç: 'c',
  Ç: 'C',
  ğ: 'g',
  Ğ: 'G',
  ı: 'i',
  İ: 'I',
  ö: 'o',
  Ö: 'O',
  ş: 's',
  Ş: 'S',
  ü: 'u',
  Ü: 'U',
};

/** The twelve Turkish letters as their ASCII letters ("Öğrenci Sınav" → "Ogrenci Sinav"); the rest as it is. */
export const asciiTurkish = (text: string) =>
  text.replace(/[çÇğĞıİöÖşŞüÜ]/g, (letter) => ASCII[letter] ?? letter);

/** The file name of a student's exam analysis: the name, transliterated, and "_sinav_raporu.pdf". */
export const historyFileName = (studentName: string) =>
  `${asciiTurkish(studentName.trim())}_sinav_raporu.pdf`;

/** The file name of one sheet's report: the matched student's name or "Öğrenci", and " Sınav Raporu.pdf". */
export const sheetReportFileName = (studentName: string | null | undefined) =>
  `${studentName?.trim() || 'Öğrenci'} Sınav Raporu.pdf`;
