#!/usr/bin/env node
// Plays the mobile optical reader's side of an exam procedure: signs in,
// uploads sheet images to the OMR API, pairs with a panel through the event
// socket (the id and key the panel shows in its QR code), reports progress
// and sends the stored sheets' references.
//
// As a tool: mobile-reader.mjs --omr https://127.0.0.1:8444 --ca DATA/tls/ca.pem
//   --token ACCESS_TOKEN --company ID --qr '<QR payload JSON>' [image files...]
import { readFileSync } from 'node:fs';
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
    for (const { name, data } of images) form.append('images', new Blob([data], { type: 'image/png' }), name);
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
  const pairing = await reader.pair(JSON.parse(qr));
  console.log('eşleşme:', pairing);
  if (!pairing.ok) {
    reader.close();
    process.exit(1);
  }
  const images = files.length
    ? files.map((file) => ({ name: basename(file), data: readFileSync(file) }))
    : [{ name: 'ornek.png', data: SAMPLE_PNG }];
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
