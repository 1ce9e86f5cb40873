// A process killed in the middle of a burst of writes keeps every write it
// had answered with 2xx.
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { test } from 'node:test';
import { startServices } from './support.mjs';

test('every answered write survives SIGKILL', async () => {
  const s = await startServices();
  const answered = [];
  let stop = false;
  const writer = async (lane) => {
    for (let i = 0; !stop; i++) {
      const phone = `5${String(lane).padStart(2, '0')}${String(i).padStart(7, '0')}`;
      try {
        const res = await s.api.post('/company/register/phone-code', { contact_phone: phone });
        if (res.status === 200) answered.push(phone);
      } catch {
        return; // the process is gone
      }
    }
  };
  const lanes = Array.from({ length: 8 }, (_, lane) => writer(lane));
  await new Promise((r) => setTimeout(r, 600));
  const killed = s.kill();
  stop = true;
  await killed;
  await Promise.all(lanes);
  assert.ok(answered.length > 20, `only ${answered.length} writes before the kill`);

  const again = await startServices({ dataDir: s.dir, reset: false });
  try {
    const stored = new Set(
      (await again.outbox()).filter((item) => item.channel === 'sms').map((item) => item.to),
    );
    const lost = answered.filter((phone) => !stored.has(phone));
    assert.deepEqual(lost, [], `${lost.length} of ${answered.length} answered writes were lost`);
    // The seeded accounts are still the ones written before the kill.
    assert.deepEqual(again.accounts, s.accounts);
  } finally {
    await again.stop();
    rmSync(s.dir, { recursive: true, force: true });
  }
});
