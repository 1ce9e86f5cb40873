// What a start leaves on disk and prints: the certificate authority and the
// leaf for 127.0.0.1 and localhost, private files, reuse across restarts, and
// a clear failure when a port is taken.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { X509Certificate } from 'node:crypto';
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { binary, startServices } from './support.mjs';

const mode = (file) => statSync(file).mode & 0o777;

test('TLS files, private files and what is printed', async () => {
  const s = await startServices();
  let stopped = false;
  try {
    const tls = join(s.dir, 'tls');
    const ca = new X509Certificate(readFileSync(join(tls, 'ca.pem')));
    const leaf = new X509Certificate(readFileSync(join(tls, 'cert.pem')));
    assert.ok(ca.ca);
    assert.ok(!leaf.ca);
    assert.ok(leaf.verify(ca.publicKey), 'the leaf is signed by the CA');
    assert.ok(leaf.checkIP('127.0.0.1'));
    assert.ok(leaf.checkHost('localhost'));
    assert.equal(leaf.checkHost('example.com'), undefined);
    for (const file of ['tls/ca-key.pem', 'tls/key.pem', 'seed-accounts.json'])
      assert.equal(mode(join(s.dir, file)), 0o600, file);

    const out = s.stdout();
    assert.match(out, new RegExp(`https://127\\.0\\.0\\.1:${s.ports[0]}/v1`));
    assert.ok(out.includes(join(tls, 'ca.pem')));
    assert.ok(out.includes(s.dir));
    for (const { email, password } of s.accounts) {
      assert.ok(out.includes(email) && out.includes(password), email);
      assert.ok(!s.stderr().includes(password));
    }
    assert.deepEqual(s.accounts.map((a) => a.email).sort(), [
      'bakim@demo.kelvora.test',
      'iki.adim@demo.kelvora.test',
      'muhasebe@demo.kelvora.test',
      'yonetici@demo.kelvora.test',
    ]);

    // A second instance on the same ports fails plainly and never says ready.
    const clash = spawnSync(
      binary,
      [
        '--data',
        join(s.dir, 'other'),
        '--api-port',
        String(s.ports[0]),
        '--omr-port',
        String(s.ports[1]),
        '--site-port',
        String(s.ports[2]),
      ],
      {
        encoding: 'utf8',
        timeout: 30000,
      },
    );
    assert.equal(clash.status, 1);
    assert.doesNotMatch(clash.stdout, /^ready$/m);
    assert.match(clash.stderr, /başlatılamadı/);

    // A restart keeps the CA (and so the trust placed in it) and the data; --reset keeps the CA too.
    await s.stop({ keepData: true });
    stopped = true;
    for (const reset of [false, true]) {
      const again = await startServices({ dataDir: s.dir, reset });
      const caAgain = new X509Certificate(readFileSync(join(tls, 'ca.pem')));
      assert.equal(caAgain.fingerprint256, ca.fingerprint256);
      if (!reset) assert.deepEqual(again.accounts, s.accounts);
      else assert.notDeepEqual(again.accounts, s.accounts, 'a reset makes new passwords');
      await again.stop({ keepData: !reset });
    }
  } finally {
    if (!stopped) await s.stop();
  }
});

test('bad options are refused with the usage text', () => {
  for (const args of [['--api-port', '99999'], ['--token-ttl', '0'], ['--bilinmeyen'], ['--data']]) {
    const run = spawnSync(binary, args, { encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, 2, args.join(' '));
    assert.match(run.stderr, /Kullanım/);
  }
});
