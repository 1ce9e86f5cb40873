// The exam-procedure events over the OMR socket with the real
// socket.io-client: announcing, pairing, events to the right panel only, and
// reconnection after the service restarts.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { MobileReader, SAMPLE_PNG } from "../tools/mobile-reader.mjs";
import { ADMIN, io, startServices } from "./support.mjs";

let s;
let admin;
before(async () => {
  s = await startServices();
  admin = await s.login(ADMIN);
});
after(async () => {
  await s?.stop();
});

const until = async (condition, what, ms = 5000) => {
  const end = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
};

// A panel as the exam-procedures page uses it: announce on every connect,
// collect what arrives.
function panel(origin, ca, options = {}) {
  const socket = io(origin, {
    ca,
    transports: ["websocket"],
    forceNew: true,
    ...options,
  });
  const received = [];
  for (const event of [
    "connect_app",
    "listenWebQrCode",
    "webDocumentScannerImages",
    "loadingWeb",
  ])
    socket.on(event, (payload) => received.push([event, payload]));
  socket.on("connect", () => socket.emit("socket_info"));
  // The id of the next "connect_app" to arrive.
  const appId = async () => {
    const seen = received.filter(([e]) => e === "connect_app").length;
    await until(
      () => received.filter(([e]) => e === "connect_app").length > seen,
      "connect_app",
      15000,
    );
    return received.filter(([e]) => e === "connect_app").at(-1)[1];
  };
  return { socket, received, appId };
}

test(
  "a panel announcing itself gets its id; the paired reader reaches that panel only",
  { timeout: 60000 },
  async () => {
    const first = panel(s.omrOrigin, s.ca);
    const second = panel(s.omrOrigin, s.ca);
    const reader = new MobileReader({
      omrOrigin: s.omrOrigin,
      ca: s.ca,
      token: admin.tokens.access.token,
      companyId: admin.user.company_id,
    });
    try {
      const [firstId, secondId] = await Promise.all([
        first.appId(),
        second.appId(),
      ]);
      assert.equal(firstId, first.socket.id);
      assert.notEqual(firstId, secondId);

      await reader.connected();
      const uniqueKey = `token_${Date.now()}`;
      assert.equal(
        (await reader.sendSheets([{ path: "x" }])).ok,
        false,
        "nothing goes out before pairing",
      );
      const pairing = await reader.pair({
        company: "Kelvora",
        name: "Selin",
        surname: "Aydemir",
        company_id: admin.user.company_id,
        uniqueKey,
        webQrSocketId: firstId,
      });
      assert.equal(pairing.ok, true);

      await reader.progress(30);
      const references = await reader.upload([
        { name: "optik-1.png", data: SAMPLE_PNG },
        { name: "optik-2.png", data: SAMPLE_PNG },
      ]);
      assert.equal(references.length, 2);
      await reader.progress(100, false);
      const forged = {
        uri: "https://baska.example/iz.png",
        path: "../../tls/key.pem",
      };
      assert.equal((await reader.sendSheets([...references, forged])).ok, true);

      await until(
        () => first.received.some(([e]) => e === "webDocumentScannerImages"),
        "the sheets",
      );
      const events = first.received.filter(([e]) => e !== "connect_app");
      assert.deepEqual(
        events.map(([e]) => e),
        [
          "listenWebQrCode",
          "loadingWeb",
          "loadingWeb",
          "webDocumentScannerImages",
        ],
      );
      assert.deepEqual(events[0][1], { uniqueKey });
      assert.deepEqual(events[1][1], { loading: true, percent: 30 });
      assert.deepEqual(events[2][1], { loading: false, percent: 100 });
      const sheets = events[3][1];
      assert.deepEqual(
        sheets.map((sheet) => sheet.path),
        references.map((r) => r.path),
        "the forged reference is dropped",
      );

      // The sheet image is served at its address on the OMR origin.
      const image = await s.omr.get(`${s.omrOrigin}${sheets[0].uri}`, {
        responseType: "arraybuffer",
      });
      assert.equal(image.status, 200);
      assert.equal(image.headers["content-type"], "image/png");
      assert.deepEqual(Buffer.from(image.data), SAMPLE_PNG);
      const imageName = sheets[0].path.split("/").at(-1);
      await until(
        () => s.stderr().includes("/uploads/:company/:name"),
        "the log line of the image",
      );
      assert.ok(!s.stderr().includes(imageName), "the log hides image names");

      assert.deepEqual(
        second.received.map(([e]) => e),
        ["connect_app"],
        "the other panel saw nothing",
      );

      // Paired for another institution, the same reader's images are not relayed.
      const foreign = await reader.pair({
        company_id: admin.user.company_id + 1,
        uniqueKey,
        webQrSocketId: firstId,
      });
      assert.equal(foreign.ok, true);
      assert.equal((await reader.sendSheets(references)).ok, true);
      await until(
        () => first.received.filter(([e]) => e === 'webDocumentScannerImages').length === 2,
        'the second sheet list',
      );
      assert.deepEqual(first.received.filter(([e]) => e === 'webDocumentScannerImages').at(-1)[1], []);
    } finally {
      reader.close();
      first.socket.close();
      second.socket.close();
    }
  },
);

test(
  "pairing with an id that is not an announced panel fails",
  { timeout: 60000 },
  async () => {
    const quiet = io(s.omrOrigin, {
      ca: s.ca,
      transports: ["websocket"],
      forceNew: true,
    });
    const reader = new MobileReader({
      omrOrigin: s.omrOrigin,
      ca: s.ca,
      token: admin.tokens.access.token,
      companyId: admin.user.company_id,
    });
    try {
      await new Promise((ok) => quiet.once("connect", ok));
      await reader.connected();
      for (const webQrSocketId of [quiet.id, "uydurma-kimlik", ""]) {
        const answer = await reader.pair({
          uniqueKey: "token_1",
          webQrSocketId,
        });
        assert.equal(answer.ok, false, webQrSocketId);
        assert.equal(typeof answer.message, "string");
      }
    } finally {
      reader.close();
      quiet.close();
    }
  },
);

test(
  "a frame with wrongly typed fields is refused and the connection stays",
  { timeout: 60000 },
  async () => {
    const screen = panel(s.omrOrigin, s.ca, { reconnection: false });
    const reader = new MobileReader({
      omrOrigin: s.omrOrigin,
      ca: s.ca,
      token: admin.tokens.access.token,
      companyId: admin.user.company_id,
    });
    try {
      const id = await screen.appId();
      await reader.connected();
      const qr = {
        uniqueKey: "token_2",
        webQrSocketId: id,
        company_id: admin.user.company_id,
      };
      const refusals = [
        ["listenWebQrCode", { ...qr, webQrSocketId: 12345 }],
        ["listenWebQrCode", { ...qr, uniqueKey: { anahtar: 1 } }],
        ["listenWebQrCode", { ...qr, company_id: { id: 1 } }],
        ["listenWebQrCode", "QR"],
      ];
      for (const [event, payload] of refusals) {
        const answer = await reader.emit(event, payload);
        assert.equal(answer.ok, false, JSON.stringify(payload));
        assert.equal(typeof answer.message, "string");
        assert.ok(reader.socket.connected, "the reader stays connected");
      }
      assert.equal((await reader.pair(qr)).ok, true);
      for (const progress of [
        { loading: "evet", percent: 10 },
        { loading: true, percent: "10" },
      ]) {
        const answer = await reader.emit("loadingWeb", progress);
        assert.equal(answer.ok, false, JSON.stringify(progress));
      }
      assert.equal(
        (await reader.emit("webDocumentScannerImages", { path: "x" })).ok,
        false,
      );
      assert.equal(
        (await reader.progress(20)).ok,
        true,
        "the connection still works",
      );
      await until(
        () => screen.received.some(([e]) => e === "loadingWeb"),
        "the progress",
      );
      assert.deepEqual(
        screen.received.filter(([e]) => e !== "connect_app"),
        [
          ["listenWebQrCode", { uniqueKey: "token_2" }],
          ["loadingWeb", { loading: true, percent: 20 }],
        ],
        "nothing refused reached the panel",
      );

      // A panel that sends a bad frame itself is answered too, and once its
      // connection ends it can no longer be paired with.
      const own = await screen.socket
        .timeout(5000)
        .emitWithAck("listenWebQrCode", { webQrSocketId: 7 });
      assert.equal(own.ok, false);
      assert.ok(screen.socket.connected);
      screen.socket.close();
      await until(() => !screen.socket.connected, "the panel to leave");
      let answer;
      for (let i = 0; i < 50; i++) {
        answer = await reader.pair(qr);
        if (!answer.ok) break;
        await new Promise((r) => setTimeout(r, 50));
      }
      assert.equal(answer.ok, false, "the closed panel is gone from the hub");
    } finally {
      reader.close();
      screen.socket.close();
    }
  },
);

test(
  "sheet references pass only for the institution in the QR code",
  { timeout: 60000 },
  async () => {
    const screen = panel(s.omrOrigin, s.ca, { reconnection: false });
    const reader = new MobileReader({
      omrOrigin: s.omrOrigin,
      ca: s.ca,
      token: admin.tokens.access.token,
      companyId: admin.user.company_id,
    });
    try {
      const id = await screen.appId();
      await reader.connected();
      const references = await reader.upload([
        { name: "optik.png", data: SAMPLE_PNG },
      ]);
      const received = () =>
        screen.received.filter(([e]) => e === "webDocumentScannerImages");
      for (const [company, passed] of [
        [admin.user.company_id + 1000, 0],
        [admin.user.company_id, 1],
      ]) {
        const pairing = await reader.pair({
          uniqueKey: "token_3",
          webQrSocketId: id,
          company_id: company,
        });
        assert.equal(pairing.ok, true);
        const before = received().length;
        assert.equal((await reader.sendSheets(references)).ok, true);
        await until(() => received().length > before, "the sheets");
        assert.equal(received().at(-1)[1].length, passed, `company ${company}`);
      }
    } finally {
      reader.close();
      screen.socket.close();
    }
  },
);

test(
  "the client reconnects by itself after the service restarts",
  { timeout: 60000 },
  async () => {
    const own = await startServices();
    const ports = own.ports;
    const client = panel(own.omrOrigin, own.ca, {
      reconnectionDelay: 100,
      reconnectionDelayMax: 300,
    });
    const before = await client.appId();
    const stopped = await own.stop({ keepData: true });
    assert.deepEqual(
      stopped,
      { code: 0, signal: null },
      "SIGTERM ends the services cleanly",
    );
    await until(() => !client.socket.connected, "the disconnect");
    const pending = client.appId();
    const restarted = await startServices({
      dataDir: own.dir,
      reset: false,
      ports,
    });
    try {
      const afterRestart = await pending;
      assert.ok(client.socket.connected);
      assert.notEqual(afterRestart, before);
      assert.equal(afterRestart, client.socket.id);
    } finally {
      client.socket.close();
      await restarted.stop();
    }
  },
);
