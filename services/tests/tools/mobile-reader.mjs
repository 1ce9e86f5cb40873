#!/usr/bin/env node
// Plays the mobile optical reader's side of an exam procedure: signs in,
// uploads sheet images to the OMR API, pairs with a panel through the event
// socket (the id and key the panel shows in its QR code), reports progress
// and sends the stored sheets' references.
//
// As a tool: mobile-reader.mjs --omr https://127.0.0.1:8444 --ca DATA/tls/ca.pem
//   --token ACCESS_TOKEN --company ID --qr '<QR text>' [image files...]
// Without image files it photographs three filled LGS-90 sheets (rendered by
// build/omr/kelvora-omr: askew, blurred, upside down) as a phone would.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { Agent } from 'node:https';
import { createRequire } from 'node:module';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = process.env.KELVORA_ROOT ?? resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
const require = createRequire(join(root, 'panel/package.json'));
const axios = require('axios');
const { io } = require('socket.io-client');

// A tiny valid PNG (1×1, white) for tests that need some sheet image.
export const SAMPLE_PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg==',
  'base64',
);

const omrTool = process.env.KELVORA_OMR_BIN ?? join(process.env.KELVORA_BUILD ?? join(root, 'build'), 'omr/kelvora-omr');

// The QR text as the app reads it: JSON whose strings carry each Turkish
// letter as a backslash, "u" and four hex digits, escaped once more by the
// serialiser; both steps are undone.
export function decodeQrText(text) {
  const unescape = (value) =>
    typeof value === 'string'
      ? value.replace(/\\u([0-9a-fA-F]{4})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)))
      : value;
  return Object.fromEntries(Object.entries(JSON.parse(text)).map(([key, value]) => [key, unescape(value)]));
}

// A phone photo (JPEG) of a sheet of `form` (a design in omr/forms) filled with
// `answers` (field name or block key → marks), degraded by `degrade`.
export function sheetPhoto({ form = 'lgs-90', answers = {}, degrade = 'rotate3' } = {}) {
  const work = mkdtempSync(join(tmpdir(), 'kelvora-reader-'));
  try {
    writeFileSync(join(work, 'answers.json'), JSON.stringify(answers));
    const out = join(work, 'sheet.jpg');
    execFileSync(omrTool, ['render', join(root, 'omr/forms', `${form}.json`), '--answers', join(work, 'answers.json'),
      '--degrade', degrade, '--out', out]);
    return readFileSync(out);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

// Three students' sheets of the LGS-90 form.
export function sampleSheets() {
  const marks = (letters) => Object.fromEntries([...letters].map((letter, i) => [`turkce${i + 1}`, letter]));
  return [
    { name: 'optik-1.jpg', data: sheetPhoto({ answers: { ...marks('ABCDABCDAB'), tc: '10000000146', kitapcik: 'A' } }) },
    { name: 'optik-2.jpg', data: sheetPhoto({ answers: { ...marks('BBCCDDAABB'), tc: '20000000292', kitapcik: 'B' }, degrade: 'blur' }) },
    { name: 'optik-3.jpg', data: sheetPhoto({ answers: { ...marks('AC D'), tc: '30000000338', kitapcik: 'A' }, degrade: 'turned' }) },
  ];
}

const imageType = (data) => (data[0] === 0xff && data[1] === 0xd8 ? 'image/jpeg' : 'image/png');

export class MobileReader {
  constructor({ omrOrigin, ca, token, companyId }) {
    this.omrOrigin = omrOrigin;
    this.companyId = companyId;
    this.socket = io(omrOrigin, { ca, transports: ['websocket'], reconnection: false, forceNew: true });
    this.http = axios.create({
      baseURL: `${omrOrigin}/v1`,
      httpsAgent: new Agent({ ca }),
      headers: { Authorization: `Bearer ${token}` },
      validateStatus: () => true,
    });
  }

  connected() {
    if (this.socket.connected) return Promise.resolve();
    return new Promise((ok, fail) => {
      this.socket.once('connect', ok);
      this.socket.once('connect_error', fail);
    });
  }

  // Emits with an acknowledgement and resolves with the service's answer.
  emit(event, payload) {
    return this.socket.timeout(5000).emitWithAck(event, payload);
  }

  pair(qr) {
    return this.emit('listenWebQrCode', qr);
  }

  progress(percent, loading = true) {
    return this.emit('loadingWeb', { loading, percent });
  }

  // Uploads images ({ name, data }) and returns the stored sheet references.
  async upload(images) {
    const form = new FormData();
    form.append('company_id', String(this.companyId));
    for (const { name, data } of images) form.append('images', new Blob([data], { type: imageType(data) }), name);
    const res = await this.http.post('/omr/form/upload', form);
    if (res.status !== 200) throw new Error(`upload ${res.status}: ${JSON.stringify(res.data)}`);
    return res.data;
  }

  sendSheets(references) {
    return this.emit('webDocumentScannerImages', references);
  }

  close() {
    this.socket.close();
  }
}

async function main(argv) {
  const option = (name) => {
    const at = argv.indexOf(name);
    return at >= 0 ? argv[at + 1] : undefined;
  };
  const omrOrigin = option('--omr');
  const caFile = option('--ca');
  const token = option('--token');
  const companyId = option('--company');
  const qr = option('--qr');
  if (!omrOrigin || !caFile || !token || !companyId || !qr) {
    console.error(
      'Kullanım: mobile-reader.mjs --omr ORIGIN --ca CA.pem --token ERISIM --company ID --qr QR_JSON [görseller...]',
    );
    process.exit(2);
  }
  const options = new Set(['--omr', '--ca', '--token', '--company', '--qr']);
  const files = argv.filter((arg, i) => !options.has(arg) && !options.has(argv[i - 1]));
  const reader = new MobileReader({ omrOrigin, ca: readFileSync(caFile, 'utf8'), token, companyId });
  await reader.connected();
  const pairing = await reader.pair(decodeQrText(qr));
  console.log('eşleşme:', pairing);
  if (!pairing.ok) {
    reader.close();
    process.exit(1);
  }
  const images = files.length
    ? files.map((file) => ({ name: basename(file), data: readFileSync(file) }))
    : sampleSheets();
  await reader.progress(0);
  const references = await reader.upload(images);
  await reader.progress(100, false);
  console.log('gönderildi:', await reader.sendSheets(references));
  reader.close();
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(error.message);
    process.exit(1);
  });
}
