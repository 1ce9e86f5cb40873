#!/usr/bin/env node
// Plays the Revenue Administration's electronic-archive invoice portal on
// loopback, as the main API's relay uses it:
//   POST /earsiv-services/assos-login   assoscmd=anologin (userid, sifre) gives a
//                                       session token that expires; assoscmd=logout ends it
//   POST /earsiv-services/dispatch      cmd, callid, pageName, token, jp (JSON): answers
//                                       {"data": …} or {"error": "1", "messages": [{type, text}]}
//   GET  /earsiv-services/download      the invoice's ZIP (UBL-TR XML and its HTML view)
// Drafts ("Onaylanmadı") are signed with an SMS code ("Onaylandı"); the code goes to
// the outbox under an operation id, expires and works once. A signed invoice cannot
// be deleted, only cancelled, and stays listed as cancelled ("İptal Edildi").
//
// As a tool:
//   tax-portal.mjs --cert CERT.pem --key KEY.pem [--port 8446] [--user 33333301 --password 1]
//     [--session-ttl 1800] [--sms-ttl 180]
// prints one line "ready {json}" with the port, then serves until stopped.
// Control (loopback, JSON, same port):
//   GET  /_local/outbox                SMS codes sent, newest first
//   GET  /_local/state                 every invoice as stored
//   POST /_local/fail {"mode": "maintenance"|"timeout"|"none", "commands": [..], "times": n}
//   POST /_local/expire-sessions       every open session times out
//   POST /_local/users {"userid", "sifre", "vkn", "unvan", "telefon"}
//   POST /_local/received {"count", "date": "dd/MM/yyyy"}   invoices issued to the institution
//   POST /_local/bulk {"count", "date": "dd/MM/yyyy"}       drafts of the first user, for measuring
import { randomBytes, randomInt, randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { deflateRawSync } from 'node:zlib';

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

const SESSION_TTL_MS = Number(option('session-ttl', 1800)) * 1000;
const SMS_TTL_MS = Number(option('sms-ttl', 180)) * 1000;

const MSG = {
  badLogin: 'Kullanıcı kodu veya şifre hatalı.',
  expired: 'Oturum zamanaşımına uğradı, yeni oturum açınız.',
  unknownCommand: 'Tanımsız komut.',
  badJson: 'İstek içeriği okunamadı.',
  badTaxId: 'Alıcı VKN/TCKN geçersiz. Lütfen kontrol ediniz.',
  duplicate: 'Bu ETTN (UUID) ile daha önce bir belge düzenlenmiştir.',
  totals: 'Fatura tutarları satırlarla uyuşmuyor.',
  noLines: 'Faturada en az bir mal/hizmet satırı olmalıdır.',
  badDate: 'Tarih alanları gg/aa/yyyy biçiminde olmalıdır.',
  notFound: 'Belge bulunamadı.',
  signedNoDelete: 'Onaylanmış belgeler silinemez; iptal talebi oluşturunuz.',
  notSigned: 'Yalnızca onaylanmış belgeler iptal edilebilir.',
  alreadyCancelled: 'Bu belge daha önce iptal edilmiştir.',
  smsWrong: 'Girilen SMS şifresi hatalı.',
  smsExpired: 'SMS şifresinin süresi dolmuş. Lütfen yeni şifre isteyiniz.',
  smsUnknown: 'İşlem kodu geçersiz ya da daha önce kullanılmış.',
  notDraft: 'Seçilen belgelerden biri taslak değil.',
};

// --- state ---------------------------------------------------------------

const users = new Map(); // userid -> { userid, sifre, profile, telefon }
const sessions = new Map(); // token -> { userid, expires }
const invoices = new Map(); // ettn -> invoice (issuer's own drafts and invoices)
const received = []; // invoices issued to the institution by others
const operations = new Map(); // oid -> { userid, code, expires, used }
const outbox = [];
let serial = 0;
let failure = { mode: 'none', commands: [], times: Infinity };

function addUser({ userid, sifre, vkn = '1234567890', unvan = 'Deneme Eğitim Kurumları A.Ş.', telefon = '5551112233' }) {
  users.set(String(userid), {
    userid: String(userid),
    sifre: String(sifre),
    telefon: String(telefon),
    profile: {
      vknTckn: vkn,
      unvan,
      ad: '',
      soyad: '',
      cadde: 'Atatürk Caddesi',
      apartmanAdi: '',
      apartmanNo: '',
      kapiNo: '12',
      kasaba: '',
      ilce: 'Çankaya',
      il: 'Ankara',
      postaKodu: '06690',
      ulke: 'Türkiye',
      telNo: telefon,
      faksNo: '',
      ePostaAdresi: 'muhasebe@demo.kelvora.test',
      webSitesiAdresi: '',
      vergiDairesi: 'Çankaya',
      sicilNo: '',
      isMerkezi: '',
      mersisNo: '',
      mahalleSemtIlce: 'Kızılay',
      binaAdi: '',
    },
  });
}
addUser({ userid: option('user', '33333301'), sifre: option('password', '1') });

// --- helpers -------------------------------------------------------------

const escapeXml = (text) =>
  String(text ?? '').replace(
    /[&<>"']/g,
    (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' })[c],
  );

// Amounts arrive with at most two decimals, as numbers or texts; kept in kuruş.
function kurus(value) {
  const text = String(value ?? '').trim().replace(',', '.');
  if (!/^-?\d+(\.\d{1,2})?$/.test(text)) return null;
  const [whole, part = ''] = text.replace('-', '').split('.');
  const amount = Number(whole) * 100 + Number((part + '00').slice(0, 2));
  return text.startsWith('-') ? -amount : amount;
}
const lira = (k) => (k / 100).toFixed(2);
// round half up of numerator / denominator, both non-negative integers
const divRound = (numerator, denominator) => Math.floor((2 * numerator + denominator) / (2 * denominator));

function parseDay(text) {
  const m = /^(\d{2})[/.-](\d{2})[/.-](\d{4})$/.exec(String(text ?? ''));
  if (!m) return null;
  const [, d, mo, y] = m;
  const date = new Date(Date.UTC(Number(y), Number(mo) - 1, Number(d)));
  if (date.getUTCDate() !== Number(d) || date.getUTCMonth() !== Number(mo) - 1) return null;
  return `${y}-${mo}-${d}`;
}
const listDay = (iso) => `${iso.slice(8, 10)}-${iso.slice(5, 7)}-${iso.slice(0, 4)}`;

function validVkn(v) {
  if (!/^\d{10}$/.test(v)) return false;
  const d = [...v].map(Number);
  let sum = 0;
  for (let i = 0; i < 9; i += 1) {
    const t = (d[i] + 9 - i) % 10;
    let p = (t * 2 ** (9 - i)) % 9;
    if (t !== 0 && p === 0) p = 9;
    sum += p;
  }
  return (10 - (sum % 10)) % 10 === d[9];
}
function validTckn(v) {
  if (!/^[1-9]\d{10}$/.test(v)) return false;
  const d = [...v].map(Number);
  const odd = d[0] + d[2] + d[4] + d[6] + d[8];
  const even = d[1] + d[3] + d[5] + d[7];
  const tenth = (((odd * 7 - even) % 10) + 10) % 10;
  const eleventh = (d.slice(0, 10).reduce((a, b) => a + b, 0)) % 10;
  return d[9] === tenth && d[10] === eleventh;
}
// "11111111111" is the portal's identity number for a buyer who gives none.
const validTaxId = (v) => v === '11111111111' || validVkn(v) || validTckn(v);

class PortalError extends Error {}

// --- the invoice documents -------------------------------------------------

function documentNumber(year) {
  serial += 1;
  return `GIB${year}${String(serial).padStart(9, '0')}`;
}

function buyerName(inv) {
  return inv.aliciUnvan || [inv.aliciAdi, inv.aliciSoyadi].filter(Boolean).join(' ');
}

function ublXml(inv, issuer) {
  const cur = escapeXml(inv.paraBirimi || 'TRY');
  const amount = (tag, k) => `<cbc:${tag} currencyID="${cur}">${lira(k)}</cbc:${tag}>`;
  const party = (id, scheme, name, address, person) => `<cac:Party>
      <cac:PartyIdentification><cbc:ID schemeID="${scheme}">${escapeXml(id)}</cbc:ID></cac:PartyIdentification>
      ${name ? `<cac:PartyName><cbc:Name>${escapeXml(name)}</cbc:Name></cac:PartyName>` : ''}
      <cac:PostalAddress>
        <cbc:StreetName>${escapeXml(address.street)}</cbc:StreetName>
        <cbc:CitySubdivisionName>${escapeXml(address.district)}</cbc:CitySubdivisionName>
        <cbc:CityName>${escapeXml(address.city)}</cbc:CityName>
        <cac:Country><cbc:Name>${escapeXml(address.country || 'Türkiye')}</cbc:Name></cac:Country>
      </cac:PostalAddress>
      ${address.taxOffice ? `<cac:PartyTaxScheme><cac:TaxScheme><cbc:Name>${escapeXml(address.taxOffice)}</cbc:Name></cac:TaxScheme></cac:PartyTaxScheme>` : ''}
      ${person ? `<cac:Person><cbc:FirstName>${escapeXml(person.first)}</cbc:FirstName><cbc:FamilyName>${escapeXml(person.last)}</cbc:FamilyName></cac:Person>` : ''}
    </cac:Party>`;
  const byRate = new Map();
  for (const line of inv.lines) {
    const entry = byRate.get(line.rate) ?? { base: 0, tax: 0 };
    entry.base += line.total;
    entry.tax += line.tax;
    byRate.set(line.rate, entry);
  }
  const subtotals = [...byRate.entries()]
    .map(
      ([rate, s]) => `<cac:TaxSubtotal>${amount('TaxableAmount', s.base)}${amount('TaxAmount', s.tax)}
        <cbc:Percent>${rate}</cbc:Percent>
        <cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV</cbc:Name><cbc:TaxTypeCode>0015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory>
      </cac:TaxSubtotal>`,
    )
    .join('');
  const person = inv.aliciUnvan ? null : { first: inv.aliciAdi, last: inv.aliciSoyadi };
  const lines = inv.lines
    .map(
      (line, i) => `<cac:InvoiceLine>
    <cbc:ID>${i + 1}</cbc:ID>
    <cbc:InvoicedQuantity unitCode="${escapeXml(line.unit)}">${line.quantity}</cbc:InvoicedQuantity>
    ${amount('LineExtensionAmount', line.total)}
    <cac:TaxTotal>${amount('TaxAmount', line.tax)}
      <cac:TaxSubtotal>${amount('TaxableAmount', line.total)}${amount('TaxAmount', line.tax)}<cbc:Percent>${line.rate}</cbc:Percent>
        <cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV</cbc:Name><cbc:TaxTypeCode>0015</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory>
      </cac:TaxSubtotal>
    </cac:TaxTotal>
    <cac:Item><cbc:Name>${escapeXml(line.name)}</cbc:Name></cac:Item>
    <cac:Price>${amount('PriceAmount', line.unitPrice)}</cac:Price>
  </cac:InvoiceLine>`,
    )
    .join('\n  ');
  const p = issuer.profile;
  return `<?xml version="1.0" encoding="UTF-8"?>
<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
  xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
  xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"
  xmlns:ext="urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2">
  <ext:UBLExtensions><ext:UBLExtension><ext:ExtensionContent/></ext:UBLExtension></ext:UBLExtensions>
  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>
  <cbc:CustomizationID>TR1.2</cbc:CustomizationID>
  <cbc:ProfileID>EARSIVFATURA</cbc:ProfileID>
  <cbc:ID>${escapeXml(inv.belgeNumarasi)}</cbc:ID>
  <cbc:CopyIndicator>false</cbc:CopyIndicator>
  <cbc:UUID>${escapeXml(inv.ettn)}</cbc:UUID>
  <cbc:IssueDate>${inv.day}</cbc:IssueDate>
  <cbc:IssueTime>${escapeXml(inv.saat)}</cbc:IssueTime>
  <cbc:InvoiceTypeCode>${escapeXml(inv.faturaTipi)}</cbc:InvoiceTypeCode>
  ${inv.not ? `<cbc:Note>${escapeXml(inv.not)}</cbc:Note>` : ''}
  <cbc:DocumentCurrencyCode>${cur}</cbc:DocumentCurrencyCode>
  <cbc:LineCountNumeric>${inv.lines.length}</cbc:LineCountNumeric>
  <cac:AccountingSupplierParty>
    ${party(p.vknTckn, p.vknTckn.length === 11 ? 'TCKN' : 'VKN', p.unvan, { street: `${p.cadde} No:${p.kapiNo}`, district: p.ilce, city: p.il, country: p.ulke, taxOffice: p.vergiDairesi })}
  </cac:AccountingSupplierParty>
  <cac:AccountingCustomerParty>
    ${party(inv.vknTckn, inv.vknTckn.length === 11 ? 'TCKN' : 'VKN', inv.aliciUnvan, { street: inv.bulvarcaddesokak, district: inv.mahalleSemtIlce, city: inv.sehir, country: inv.ulke, taxOffice: inv.vergiDairesi }, person)}
  </cac:AccountingCustomerParty>
  <cac:TaxTotal>${amount('TaxAmount', inv.tax)}
    ${subtotals}
  </cac:TaxTotal>
  <cac:LegalMonetaryTotal>
    ${amount('LineExtensionAmount', inv.net)}
    ${amount('TaxExclusiveAmount', inv.net)}
    ${amount('TaxInclusiveAmount', inv.gross)}
    ${amount('PayableAmount', inv.payable)}
  </cac:LegalMonetaryTotal>
  ${lines}
</Invoice>
`;
}

function htmlView(inv, issuer) {
  const rows = inv.lines
    .map(
      (l) =>
        `<tr><td>${escapeXml(l.name)}</td><td>${l.quantity} ${escapeXml(l.unit)}</td><td>${lira(l.unitPrice)}</td><td>%${l.rate}</td><td>${lira(l.tax)}</td><td>${lira(l.total)}</td></tr>`,
    )
    .join('');
  return `<!DOCTYPE html>
<html lang="tr"><head><meta charset="utf-8"><title>e-Arşiv Fatura ${escapeXml(inv.belgeNumarasi)}</title>
<style>body{font-family:sans-serif}table{border-collapse:collapse}td,th{border:1px solid #999;padding:4px}</style>
<script>window.print && console.log('yazdır');</script></head>
<body onload="console.log('yüklendi')">
<h1>e-Arşiv Fatura</h1>
<p><b>${escapeXml(issuer.profile.unvan)}</b><br>VKN: ${escapeXml(issuer.profile.vknTckn)}</p>
<p>Sayın ${escapeXml(buyerName(inv))}<br>VKN/TCKN: ${escapeXml(inv.vknTckn)}</p>
<p>Fatura No: ${escapeXml(inv.belgeNumarasi)}<br>Tarih: ${listDay(inv.day)} ${escapeXml(inv.saat)}<br>ETTN: ${escapeXml(inv.ettn)}<br>Durum: ${escapeXml(inv.onayDurumu)}</p>
<table><thead><tr><th>Mal Hizmet</th><th>Miktar</th><th>Birim Fiyat</th><th>KDV Oranı</th><th>KDV Tutarı</th><th>Mal Hizmet Tutarı</th></tr></thead><tbody>${rows}</tbody></table>
<p>Mal Hizmet Toplam Tutarı: ${lira(inv.net)} ${escapeXml(inv.paraBirimi)}<br>Hesaplanan KDV: ${lira(inv.tax)}<br>Vergiler Dahil Toplam Tutar: ${lira(inv.gross)}<br><b>Ödenecek Tutar: ${lira(inv.payable)}</b></p>
${inv.not ? `<p>Not: ${escapeXml(inv.not)}</p>` : ''}
</body></html>
`;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A ZIP archive (deflate) of the given files.
function zip(files) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const { name, data } of files) {
    const nameBytes = Buffer.from(name, 'utf8');
    const packed = deflateRawSync(data);
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(0x0800, 6); // names in UTF-8
    local.writeUInt16LE(8, 8);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0x0800, 8);
    central.writeUInt16LE(8, 10);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, packed);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(files.length, 8);
  end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// --- commands ------------------------------------------------------------

function readDraft(jp, user) {
  const ettn = String(jp.faturaUuid ?? '').trim() || randomUUID();
  if (!/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i.test(ettn))
    throw new PortalError('ETTN (UUID) biçimi geçersiz.');
  if (invoices.has(ettn.toLowerCase())) throw new PortalError(MSG.duplicate);
  const day = parseDay(jp.faturaTarihi);
  if (!day) throw new PortalError(MSG.badDate);
  const vknTckn = String(jp.vknTckn ?? '').trim();
  if (!validTaxId(vknTckn)) throw new PortalError(MSG.badTaxId);
  const table = Array.isArray(jp.malHizmetTable) ? jp.malHizmetTable : [];
  if (table.length === 0) throw new PortalError(MSG.noLines);
  const lines = table.map((row) => {
    const unitPrice = kurus(row.birimFiyat);
    const quantity = Number(row.miktar);
    const total = kurus(row.malHizmetTutari);
    const tax = kurus(row.kdvTutari);
    const rate = Number(row.kdvOrani);
    if (!String(row.malHizmet ?? '').trim()) throw new PortalError('Mal/hizmet adı boş olamaz.');
    if (!Number.isInteger(quantity) || quantity <= 0) throw new PortalError('Miktar sıfırdan büyük olmalıdır.');
    if (![0, 1, 10, 20].includes(rate)) throw new PortalError('KDV oranı geçersiz.');
    if (unitPrice === null || total === null || tax === null || unitPrice < 0) throw new PortalError(MSG.totals);
    if (total !== unitPrice * quantity || tax !== divRound(total * rate, 100)) throw new PortalError(MSG.totals);
    return { name: String(row.malHizmet), quantity, unit: String(row.birim || 'C62'), unitPrice, total, tax, rate };
  });
  const net = lines.reduce((s, l) => s + l.total, 0);
  const tax = lines.reduce((s, l) => s + l.tax, 0);
  const sent = {
    net: kurus(jp.matrah),
    goods: kurus(jp.malhizmetToplamTutari),
    tax: kurus(jp.hesaplanankdv),
    gross: kurus(jp.vergilerDahilToplamTutar),
    payable: kurus(jp.odenecekTutar),
  };
  if (sent.net !== net || sent.goods !== net || sent.tax !== tax || sent.gross !== net + tax || sent.payable !== net + tax)
    throw new PortalError(MSG.totals);
  const text = (key) => String(jp[key] ?? '').trim();
  return {
    ettn: ettn.toLowerCase(),
    owner: user.userid,
    belgeNumarasi: documentNumber(day.slice(0, 4)),
    day,
    saat: text('saat') || '00:00:00',
    paraBirimi: text('paraBirimi') || 'TRY',
    faturaTipi: text('faturaTipi') || 'SATIS',
    vknTckn,
    aliciAdi: text('aliciAdi'),
    aliciSoyadi: text('aliciSoyadi'),
    aliciUnvan: text('aliciUnvan'),
    vergiDairesi: text('vergiDairesi'),
    bulvarcaddesokak: text('bulvarcaddesokak'),
    mahalleSemtIlce: text('mahalleSemtIlce'),
    sehir: text('sehir'),
    ulke: text('ulke') || 'Türkiye',
    tel: text('tel'),
    eposta: text('eposta'),
    not: text('not'),
    lines,
    net,
    tax,
    gross: net + tax,
    payable: net + tax,
    onayDurumu: 'Onaylanmadı',
    created: Date.now(),
  };
}

function listRow(inv) {
  return {
    belgeNumarasi: inv.belgeNumarasi,
    aliciVknTckn: inv.vknTckn,
    aliciUnvanAdSoyad: buyerName(inv),
    belgeTarihi: listDay(inv.day),
    belgeTuru: 'FATURA',
    onayDurumu: inv.onayDurumu,
    ettn: inv.ettn,
  };
}

function range(jp) {
  const from = parseDay(jp.baslangic);
  const to = parseDay(jp.bitis);
  if (!from || !to) throw new PortalError(MSG.badDate);
  if (from > to) throw new PortalError('Başlangıç tarihi bitiş tarihinden sonra olamaz.');
  return [from, to];
}

function owned(user, ettn) {
  const inv = invoices.get(String(ettn ?? '').toLowerCase());
  if (!inv || inv.owner !== user.userid) throw new PortalError(MSG.notFound);
  return inv;
}

const commands = {
  EARSIV_PORTAL_FATURA_OLUSTUR(user, jp) {
    const inv = readDraft(jp, user);
    invoices.set(inv.ettn, inv);
    return 'Faturanız başarıyla oluşturulmuştur. Düzenlenen Belgeler menüsünden faturanıza ulaşabilirsiniz.';
  },
  EARSIV_PORTAL_TASLAKLARI_GETIR(user, jp) {
    const [from, to] = range(jp);
    const rows = [];
    for (const inv of invoices.values())
      if (inv.owner === user.userid && inv.day >= from && inv.day <= to) rows.push(listRow(inv));
    return rows;
  },
  EARSIV_PORTAL_ADIMA_KESILEN_BELGELERI_GETIR(user, jp) {
    const [from, to] = range(jp);
    return received
      .filter((r) => r.owner === user.userid && r.day >= from && r.day <= to)
      .map((r) => ({
        belgeNumarasi: r.belgeNumarasi,
        saticiVknTckn: r.vknTckn,
        saticiUnvanAdSoyad: r.unvan,
        belgeTarihi: listDay(r.day),
        belgeTuru: 'FATURA',
        onayDurumu: 'Onaylandı',
        ettn: r.ettn,
      }));
  },
  EARSIV_PORTAL_FATURA_SIL(user, jp) {
    const list = Array.isArray(jp.silinecekler) ? jp.silinecekler : [];
    if (list.length === 0) throw new PortalError(MSG.notFound);
    const found = list.map((row) => owned(user, row?.ettn));
    if (found.some((inv) => inv.onayDurumu !== 'Onaylanmadı')) throw new PortalError(MSG.signedNoDelete);
    for (const inv of found) invoices.delete(inv.ettn);
    return `${found.length} fatura başarıyla silindi.`;
  },
  EARSIV_PORTAL_IPTAL_TALEBI_OLUSTUR(user, jp) {
    const inv = owned(user, jp.ettn);
    if (inv.onayDurumu === 'İptal Edildi') throw new PortalError(MSG.alreadyCancelled);
    if (inv.onayDurumu !== 'Onaylandı') throw new PortalError(MSG.notSigned);
    inv.onayDurumu = 'İptal Edildi';
    inv.iptalAciklama = String(jp.talepAciklama ?? '');
    return 'İptal talebiniz başarıyla oluşturulmuştur.';
  },
  EARSIV_PORTAL_TELEFONNO_SORGULA(user) {
    return { telefon: user.telefon };
  },
  EARSIV_PORTAL_SMSSIFRE_GONDER(user) {
    const oid = randomBytes(8).toString('hex');
    const code = String(randomInt(0, 1_000_000)).padStart(6, '0');
    operations.set(oid, { userid: user.userid, code, expires: Date.now() + SMS_TTL_MS, used: false });
    outbox.unshift({
      channel: 'sms',
      to: user.telefon,
      oid,
      code,
      text: `e-Arşiv Portal imza şifreniz: ${code}. İşlem kodu: ${oid}`,
      created_at: new Date().toISOString(),
    });
    return { oid };
  },
  EARSIV_PORTAL_SMSSIFRE_DOGRULA(user, jp) {
    const operation = operations.get(String(jp.OID ?? ''));
    if (!operation || operation.userid !== user.userid || operation.used) throw new PortalError(MSG.smsUnknown);
    if (Date.now() > operation.expires) throw new PortalError(MSG.smsExpired);
    if (String(jp.SIFRE ?? '').trim() !== operation.code) throw new PortalError(MSG.smsWrong);
    const list = Array.isArray(jp.DATA) ? jp.DATA : [];
    if (list.length === 0) throw new PortalError(MSG.notFound);
    const found = list.map((row) => owned(user, row?.ettn));
    if (found.some((inv) => inv.onayDurumu !== 'Onaylanmadı')) throw new PortalError(MSG.notDraft);
    operation.used = true;
    for (const inv of found) inv.onayDurumu = 'Onaylandı';
    return { sonuc: '1', msg: `${found.length} adet belge başarıyla onaylandı.` };
  },
  EARSIV_PORTAL_FATURA_GOSTER(user, jp) {
    return htmlView(owned(user, jp.ettn), user);
  },
  EARSIV_PORTAL_FATURA_XML_GETIR(user, jp) {
    return ublXml(owned(user, jp.ettn), user);
  },
  EARSIV_PORTAL_KULLANICI_BILGILERI_GETIR(user) {
    return { ...user.profile };
  },
  EARSIV_PORTAL_KULLANICI_BILGILERI_KAYDET(user, jp) {
    for (const key of Object.keys(user.profile))
      if (typeof jp[key] === 'string') user.profile[key] = jp[key].trim();
    if (!validTaxId(user.profile.vknTckn)) throw new PortalError('Kurum VKN/TCKN geçersiz.');
    return 'Bilgileriniz başarıyla kaydedilmiştir.';
  },
};

// --- HTTP ----------------------------------------------------------------

function readBody(req) {
  return new Promise((resolve, reject) => {
    let size = 0;
    const chunks = [];
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > 8 * 1024 * 1024) {
        reject(new Error('body too large'));
        req.destroy();
      } else chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')));
    req.on('error', reject);
  });
}

function send(res, status, body, type) {
  const data = Buffer.isBuffer(body) ? body : Buffer.from(typeof body === 'string' ? body : JSON.stringify(body));
  res.writeHead(status, {
    'Content-Type': type ?? (typeof body === 'string' ? 'text/plain; charset=utf-8' : 'application/json; charset=utf-8'),
    'Content-Length': data.length,
  });
  res.end(data);
}
const portalError = (res, text) => send(res, 200, { error: '1', messages: [{ type: '4', text }] });

// A failure the tests asked for; true when the request has been dealt with.
function injectedFailure(res, command) {
  if (failure.mode === 'none' || failure.times <= 0) return false;
  if (failure.commands.length > 0 && !failure.commands.includes(command)) return false;
  failure.times -= 1;
  if (failure.mode === 'maintenance') {
    send(
      res,
      503,
      '<html><head><title>Bakım</title></head><body><h1>Sistem bakım çalışması nedeniyle geçici olarak hizmet dışıdır.</h1></body></html>',
      'text/html; charset=utf-8',
    );
  }
  // "timeout": the request is left unanswered until the caller gives up.
  if (failure.times <= 0) failure = { mode: 'none', commands: [], times: Infinity };
  return true;
}

function sessionUser(token) {
  const session = sessions.get(String(token ?? ''));
  if (!session) return null;
  if (Date.now() > session.expires) {
    sessions.delete(String(token));
    return null;
  }
  return users.get(session.userid) ?? null;
}

async function portal(req, res, url) {
  const form = new URLSearchParams(req.method === 'POST' ? await readBody(req) : url.search);
  if (url.pathname === '/earsiv-services/assos-login') {
    if (injectedFailure(res, form.get('assoscmd') === 'logout' ? 'logout' : 'login')) return;
    if (form.get('assoscmd') === 'logout') {
      sessions.delete(String(form.get('token') ?? ''));
      send(res, 200, { data: { logout: 'success' } });
      return;
    }
    const user = users.get(String(form.get('userid') ?? ''));
    if (form.get('assoscmd') !== 'anologin' || !user || user.sifre !== form.get('sifre')) {
      portalError(res, MSG.badLogin);
      return;
    }
    const token = randomBytes(24).toString('hex');
    sessions.set(token, { userid: user.userid, expires: Date.now() + SESSION_TTL_MS });
    send(res, 200, { token });
    return;
  }
  if (url.pathname === '/earsiv-services/dispatch') {
    const command = String(form.get('cmd') ?? '');
    if (injectedFailure(res, command)) return;
    const user = sessionUser(form.get('token'));
    if (!user) {
      portalError(res, MSG.expired);
      return;
    }
    const handler = Object.hasOwn(commands, command) ? commands[command] : null;
    if (!handler) {
      portalError(res, MSG.unknownCommand);
      return;
    }
    let jp;
    try {
      jp = JSON.parse(form.get('jp') ?? '{}');
    } catch {
      portalError(res, MSG.badJson);
      return;
    }
    try {
      send(res, 200, { data: handler(user, jp ?? {}), metadata: { optime: new Date().toISOString() } });
    } catch (error) {
      if (!(error instanceof PortalError)) throw error;
      portalError(res, error.message);
    }
    return;
  }
  if (url.pathname === '/earsiv-services/download') {
    if (injectedFailure(res, 'download')) return;
    const user = sessionUser(url.searchParams.get('token'));
    if (!user) {
      portalError(res, MSG.expired);
      return;
    }
    let inv;
    try {
      inv = owned(user, url.searchParams.get('ettn'));
    } catch (error) {
      portalError(res, error.message);
      return;
    }
    const archive = zip([
      { name: `${inv.ettn}.xml`, data: Buffer.from(ublXml(inv, user), 'utf8') },
      { name: `${inv.ettn}.html`, data: Buffer.from(htmlView(inv, user), 'utf8') },
    ]);
    res.writeHead(200, {
      'Content-Type': 'application/zip',
      'Content-Disposition': `attachment; filename="${inv.ettn}.zip"`,
      'Content-Length': archive.length,
    });
    res.end(archive);
    return;
  }
  send(res, 404, '<html><body>404</body></html>', 'text/html; charset=utf-8');
}

function seedDocuments(body, into) {
  const day = parseDay(body.date) ?? new Date().toISOString().slice(0, 10);
  const user = users.get(String(body.userid ?? option('user', '33333301')));
  const count = Math.min(Number(body.count) || 1, 100_000);
  for (let i = 0; i < count; i += 1) {
    if (into === 'received') {
      received.push({
        owner: user.userid,
        belgeNumarasi: documentNumber(day.slice(0, 4)),
        vknTckn: '7750409379',
        unvan: `Tedarikçi ${i + 1} Ltd. Şti.`,
        day,
        ettn: randomUUID(),
      });
    } else {
      const total = 10000 + i;
      const tax = divRound(total * 10, 100);
      const inv = {
        ettn: randomUUID(),
        owner: user.userid,
        belgeNumarasi: documentNumber(day.slice(0, 4)),
        day,
        saat: '10:00:00',
        paraBirimi: 'TRY',
        faturaTipi: 'SATIS',
        vknTckn: '11111111111',
        aliciAdi: 'Öğrenci',
        aliciSoyadi: String(i + 1),
        aliciUnvan: '',
        lines: [{ name: 'Eğitim Hizmeti', quantity: 1, unit: 'C62', unitPrice: total, total, tax, rate: 10 }],
        net: total,
        tax,
        gross: total + tax,
        payable: total + tax,
        onayDurumu: 'Onaylanmadı',
        created: Date.now(),
      };
      invoices.set(inv.ettn, inv);
    }
  }
  return { count };
}

async function control(req, res, url) {
  const body = req.method === 'POST' ? JSON.parse((await readBody(req)) || '{}') : {};
  switch (`${req.method} ${url.pathname}`) {
    case 'GET /_local/outbox':
      return send(res, 200, outbox);
    case 'GET /_local/state':
      return send(res, 200, [...invoices.values()]);
    case 'GET /_local/sessions':
      return send(res, 200, { open: [...sessions.values()].filter((s) => Date.now() <= s.expires).length });
    case 'POST /_local/fail':
      failure = {
        mode: ['maintenance', 'timeout'].includes(body.mode) ? body.mode : 'none',
        commands: Array.isArray(body.commands) ? body.commands.map(String) : [],
        times: Number.isInteger(body.times) && body.times > 0 ? body.times : Infinity,
      };
      return send(res, 200, { mode: failure.mode });
    case 'POST /_local/expire-sessions':
      for (const session of sessions.values()) session.expires = 0;
      return send(res, 200, { expired: true });
    case 'POST /_local/expire-codes':
      for (const operation of operations.values()) operation.expires = 0;
      return send(res, 200, { expired: true });
    case 'POST /_local/users':
      addUser(body);
      return send(res, 200, { userid: String(body.userid) });
    case 'POST /_local/received':
      return send(res, 200, seedDocuments(body, 'received'));
    case 'POST /_local/bulk':
      return send(res, 200, seedDocuments(body, 'drafts'));
    default:
      return send(res, 404, { message: 'bilinmeyen komut' });
  }
}

const server = createServer(
  { cert: readFileSync(option('cert')), key: readFileSync(option('key')) },
  (req, res) => {
    const url = new URL(req.url ?? '/', 'https://127.0.0.1');
    const handler = url.pathname.startsWith('/_local/') ? control : portal;
    handler(req, res, url).catch((error) => {
      process.stderr.write(`tax-portal: ${error?.stack ?? error}\n`);
      if (!res.headersSent) send(res, 500, '<html><body>Sistem hatası</body></html>', 'text/html; charset=utf-8');
    });
  },
);
server.listen(Number(option('port', 8446)), '127.0.0.1', () => {
  process.stdout.write(`ready ${JSON.stringify({ port: server.address().port })}\n`);
});
const stop = () => {
  server.close();
  server.closeAllConnections();
  process.exit(0);
};
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
