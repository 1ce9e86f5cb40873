// What each listener does with connections and headers beyond its limits:
// an oversized header is answered (431, Turkish) rather than dropped, and
// connections beyond the cap are closed on arrival while the open ones and,
// once a slot is free, new ones are served.
import assert from 'node:assert/strict';
import { connect } from 'node:tls';
import { after, before, test } from 'node:test';
import { isErrorBody, startServices } from './support.mjs';

const CAP = 3;
let s;
before(async () => {
  s = await startServices({ args: ['--max-connections', CAP, '--seed-students', 5] });
});
after(async () => {
  await s?.stop();
});

// A TLS connection to the API listener: resolves once the handshake is done,
// rejects when the listener closes the connection first.
function open() {
  return new Promise((done, fail) => {
    const socket = connect({ host: '127.0.0.1', port: s.ports[0], ca: s.ca });
    socket.once('secureConnect', () => done(socket));
    socket.once('error', fail);
    socket.once('close', () => fail(new Error('closed before the handshake')));
  });
}

// Sends raw request text over a fresh connection and reads until it closes.
function exchange(text) {
  return new Promise((done, fail) => {
    const socket = connect({ host: '127.0.0.1', port: s.ports[0], ca: s.ca });
    let answer = '';
    socket.setEncoding('utf8');
    socket.on('data', (chunk) => (answer += chunk));
    socket.once('secureConnect', () => socket.write(text));
    socket.once('error', (error) => (answer ? done(answer) : fail(error)));
    socket.once('close', () => done(answer));
  });
}

test('a header over the limit is answered with 431 and a Turkish message, and the listener carries on', async () => {
  const res = await s.api.get('/_health', { headers: { 'X-Uzun-Baslik': 'a'.repeat(20 * 1024) } });
  assert.equal(res.status, 431);
  assert.ok(isErrorBody(res.data));
  assert.equal(res.data.message, 'İstek başlıkları izin verilen boyutu aşıyor.');

  // Many header lines that add up past the limit, sent as raw text.
  const lines = Array.from({ length: 400 }, (_, i) => `X-Satir-${i}: ${'b'.repeat(60)}`).join('\r\n');
  const raw = await exchange(`GET /v1/_health HTTP/1.1\r\nHost: 127.0.0.1\r\n${lines}\r\n\r\n`);
  assert.match(raw, /^HTTP\/1\.1 431 /);
  assert.match(raw, /İstek başlıkları izin verilen boyutu aşıyor\./);

  assert.equal((await s.api.get('/_health')).status, 200);
});

test('connections beyond the cap are closed on arrival; a freed slot takes a new one', async () => {
  s.api.defaults.httpsAgent.destroy(); // no kept-alive connection of earlier calls holds a slot
  const held = [];
  for (let i = 0; i < CAP; i++) held.push(await open());
  await assert.rejects(open(), 'one connection more than the cap');

  // The held connections are still served.
  const answer = await new Promise((done) => {
    let text = '';
    held[0].setEncoding('utf8');
    held[0].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\r\n\r\n')) done(text);
    });
    held[0].write('GET /v1/_health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n');
  });
  assert.match(answer, /^HTTP\/1\.1 200 /);

  held.pop().destroy();
  let fresh;
  for (let attempt = 0; attempt < 50 && !fresh; attempt++) {
    fresh = await open().catch(() => new Promise((wait) => setTimeout(wait, 100)));
  }
  assert.ok(fresh, 'a connection is accepted once one has closed');
  for (const socket of [...held, fresh]) socket.destroy();
  assert.match(s.stderr(), /bağlantı açık, yenileri kapatılıyor/);
});
