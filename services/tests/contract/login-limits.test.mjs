// Failed sign-ins over real HTTPS: an account, and then an address, is held
// back after too many failures, with a Turkish message that says how long.
// Its own services instance, since the address it locks is this machine's.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import {
  ADMIN,
  FINANCE,
  MAINTENANCE,
  isErrorBody,
  startServices,
} from "./support.mjs";

let s;
before(async () => {
  s = await startServices();
});
after(async () => {
  await s?.stop();
});

const attempt = (email, password) =>
  s.api.post("/auth/login", { email, password });

test("an account is held back after five wrong passwords, even with the right one", async () => {
  for (let i = 0; i < 5; i++)
    assert.equal((await attempt(FINANCE, `Yanlis.Sifre${i}`)).status, 401);
  const held = await attempt(FINANCE, s.account(FINANCE).password);
  assert.equal(held.status, 429);
  assert.ok(isErrorBody(held.data));
  assert.match(
    held.data.message,
    /^Çok fazla hatalı giriş denemesi yapıldı\. Lütfen 5 dakika sonra yeniden deneyin\.$/,
  );
  const retry = Number(held.headers["retry-after"]);
  assert.ok(retry > 240 && retry <= 300, `retry-after ${retry}`);
  // The address is not locked by one account's failures; other accounts sign in.
  assert.equal((await attempt(ADMIN, s.account(ADMIN).password)).status, 200);
});

test("an address trying many accounts is held back for every account", async () => {
  // Unknown addresses count too, so the answer never tells which ones have accounts.
  // The earlier test's failures came from this address as well.
  let failures = 0;
  for (;;) {
    const answer = await attempt(
      `deneme${failures}@ornek.test`,
      "Yanlis.Sifre1",
    );
    if (answer.status === 429) break;
    assert.equal(answer.status, 401);
    failures += 1;
    assert.ok(failures <= 30, "held back within thirty failures");
  }
  assert.ok(
    failures >= 20,
    `held back only after many failures (${failures} here)`,
  );
  const held = await attempt(MAINTENANCE, s.account(MAINTENANCE).password);
  assert.equal(held.status, 429);
  assert.match(held.data.message, /Lütfen 15 dakika sonra yeniden deneyin\.$/);
});
