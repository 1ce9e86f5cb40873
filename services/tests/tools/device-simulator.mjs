#!/usr/bin/env node
// Plays a card-reader device on the institution's network: announces its
// network name to the main API, answers the maintenance commands that the
// panel sends straight to it (with the CORS preflight a browser makes first),
// serves its card-reading page and "taps" cards on command. A tapped card is
// reported to the main API, which defines it to the waiting person while the
// device is in definition mode and records a reading otherwise. It can be told
// to fail its commands or to stop answering altogether.
//
// As a tool:
//   device-simulator.mjs --api https://127.0.0.1:8443/v1 --ca DATA/tls/ca.pem --chip-id 3C71BF4A2D10
//     [--name kelvora-kapi-1.local] [--port 0] [--control-port 0]
// prints one line "ready {json}" with the ports, then serves until stopped.
// Control (loopback, JSON): POST /tap {"card": "04:A3:1B:2C"}, POST /fail {"on": true},
// POST /stop, POST /start, GET /state.
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { Agent, request as httpsRequest } from "node:https";

const COMMANDS = {
  update: "Cihaz yazılımı güncellendi. Cihaz en son sürümü çalıştırıyor.",
  restart: "Cihaz yeniden başlatılıyor.",
  "reset-internet":
    "Cihaz internet ayarları sıfırlandı. Kurulum kipine geçildi.",
};
const FAILED = "Cihaz komutu tamamlayamadı. Lütfen cihazı kontrol edin.";

const escapeHtml = (text) =>
  String(text).replace(
    /[&<>"']/g,
    (c) =>
      ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[
        c
      ],
  );

function readBody(req) {
  return new Promise((resolve, reject) => {
    let size = 0;
    const chunks = [];
    req.on("data", (chunk) => {
      size += chunk.length;
      if (size > 64 * 1024) {
        reject(new Error("body too large"));
        req.destroy();
      } else chunks.push(chunk);
    });
    req.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    req.on("error", reject);
  });
}

function send(res, status, body, headers = {}) {
  const text = typeof body === "string" ? body : JSON.stringify(body);
  res.writeHead(status, {
    "Content-Type":
      typeof body === "string"
        ? "text/html; charset=utf-8"
        : "application/json",
    "Content-Length": Buffer.byteLength(text),
    ...headers,
  });
  res.end(text);
}

export class DeviceSimulator {
  constructor({
    api,
    ca,
    chipId,
    name = "kelvora-kapi-1.local",
    port = 0,
    controlPort = 0,
  }) {
    this.api = api.replace(/\/$/, "");
    this.apiOrigin = new URL(this.api).origin;
    this.agent = new Agent({ ca });
    this.chipId = chipId;
    this.name = name;
    this.port = port;
    this.controlPort = controlPort;
    this.failing = false;
    this.commands = [];
    this.pages = [];
    this.sockets = new Set();
  }

  // JSON over HTTPS to the main API (or its loopback plumbing).
  callApi(url, body, headers = {}) {
    return new Promise((resolve, reject) => {
      const text = JSON.stringify(body);
      const req = httpsRequest(
        url,
        {
          method: "POST",
          agent: this.agent,
          headers: {
            "Content-Type": "application/json",
            "Content-Length": Buffer.byteLength(text),
            ...headers,
          },
        },
        (res) => {
          readBody(res).then((answer) => {
            let data = null;
            try {
              data = JSON.parse(answer);
            } catch {
              data = { message: answer };
            }
            resolve({ status: res.statusCode, data });
          }, reject);
        },
      );
      req.on("error", reject);
      req.end(text);
    });
  }

  async start() {
    const provisioned = await this.callApi(
      `${this.apiOrigin}/_local/devices/provision`,
      { chip_id: this.chipId },
    );
    if (provisioned.status !== 200)
      throw new Error(
        `provisioning failed: ${JSON.stringify(provisioned.data)}`,
      );
    this.deviceKey = provisioned.data.device_key;
    this.productId = provisioned.data.product_id;
    await this.listen();
    this.control = createServer((req, res) => this.answerControl(req, res));
    await new Promise((resolve) =>
      this.control.listen(this.controlPort, "127.0.0.1", resolve),
    );
    this.controlPort = this.control.address().port;
    return this;
  }

  get mdnsName() {
    return `${this.name}:${this.port}`;
  }

  async listen() {
    this.device = createServer((req, res) => this.answerDevice(req, res));
    this.device.on("connection", (socket) => {
      this.sockets.add(socket);
      socket.on("close", () => this.sockets.delete(socket));
    });
    await new Promise((resolve) =>
      this.device.listen(this.port, "127.0.0.1", resolve),
    );
    this.port = this.device.address().port;
    const announced = await this.callApi(
      `${this.api}/esp8266/device/announce`,
      { mdns_name: this.mdnsName, local_ip: "127.0.0.1" },
      { "X-Device-Key": this.deviceKey },
    );
    if (announced.status !== 200)
      throw new Error(`announce failed: ${JSON.stringify(announced.data)}`);
  }

  // Stops answering: the device is off the network (connections are refused).
  async unplug() {
    if (!this.device) return;
    const server = this.device;
    this.device = null;
    for (const socket of this.sockets) socket.destroy();
    await new Promise((resolve) => server.close(resolve));
  }

  async plugIn() {
    if (!this.device) await this.listen();
  }

  async tap(card) {
    return this.callApi(
      `${this.api}/esp8266/device/card-read`,
      { card },
      { "X-Device-Key": this.deviceKey },
    );
  }

  async stop() {
    await this.unplug();
    if (this.control)
      await new Promise((resolve) => this.control.close(resolve));
    this.control = null;
    this.agent.destroy();
  }

  corsHeaders(req) {
    return {
      "Access-Control-Allow-Origin": "*",
      "Access-Control-Allow-Methods": "GET,PUT,POST,DELETE,PATCH,OPTIONS",
      "Access-Control-Allow-Headers":
        req.headers["access-control-request-headers"] ??
        "Content-Type, Access-Control-Allow-Origin, Access-Control-Allow-Methods",
      // Chromium asks before a public page reaches a private address.
      "Access-Control-Allow-Private-Network": "true",
      "Access-Control-Max-Age": "600",
    };
  }

  async answerDevice(req, res) {
    const url = new URL(req.url, "http://device");
    if (req.method === "OPTIONS") {
      res.writeHead(204, this.corsHeaders(req));
      res.end();
      return;
    }
    const command = url.pathname.match(/^\/rfid\/device\/([a-z-]+)$/);
    if (command && req.method === "POST" && COMMANDS[command[1]]) {
      await readBody(req).catch(() => "");
      this.commands.push(command[1]);
      const answer = this.failing
        ? { status: "ERROR", message: FAILED }
        : { status: "OK", message: COMMANDS[command[1]] };
      send(res, 200, answer, this.corsHeaders(req));
      return;
    }
    if (url.pathname === "/" && req.method === "GET") {
      const query = Object.fromEntries(url.searchParams);
      this.pages.push(query);
      const who =
        query.name_lastname && query.name_lastname !== "undefined"
          ? query.name_lastname
          : "Bilinmeyen kişi";
      send(
        res,
        200,
        `<!doctype html><html lang="tr"><head><meta charset="utf-8"><title>Kart Okutma</title></head>` +
          `<body><h1>Kart Okutma</h1><p>Kart tanımlanacak kişi: <strong id="person">${escapeHtml(who)}</strong></p>` +
          `<p>Lütfen kartı cihaza okutun.</p></body></html>`,
      );
      return;
    }
    send(
      res,
      404,
      { status: "ERROR", message: "Bulunamadı" },
      this.corsHeaders(req),
    );
  }

  async answerControl(req, res) {
    try {
      const body =
        req.method === "POST" ? JSON.parse((await readBody(req)) || "{}") : {};
      const url = new URL(req.url, "http://control");
      switch (`${req.method} ${url.pathname}`) {
        case "POST /tap": {
          const answer = await this.tap(String(body.card ?? ""));
          send(res, answer.status, answer.data);
          return;
        }
        case "POST /fail":
          this.failing = body.on !== false;
          send(res, 200, { failing: this.failing });
          return;
        case "POST /stop":
          await this.unplug();
          send(res, 200, { answering: false });
          return;
        case "POST /start":
          await this.plugIn();
          send(res, 200, { answering: true, port: this.port });
          return;
        case "GET /state":
          send(res, 200, {
            answering: Boolean(this.device),
            failing: this.failing,
            commands: this.commands,
            pages: this.pages,
          });
          return;
        default:
          send(res, 404, { message: "unknown control" });
      }
    } catch (error) {
      send(res, 500, { message: String(error?.message ?? error) });
    }
  }
}

function option(args, name, fallback) {
  const at = args.indexOf(`--${name}`);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const api = option(args, "api");
  const caFile = option(args, "ca");
  const chipId = option(args, "chip-id");
  if (!api || !caFile || !chipId) {
    process.stderr.write(
      "usage: device-simulator.mjs --api URL --ca FILE --chip-id ID [--name N] [--port P] [--control-port P]\n",
    );
    process.exit(2);
  }
  const simulator = new DeviceSimulator({
    api,
    ca: readFileSync(caFile, "utf8"),
    chipId,
    name: option(args, "name", "kelvora-kapi-1.local"),
    port: Number(option(args, "port", "0")),
    controlPort: Number(option(args, "control-port", "0")),
  });
  simulator.start().then(
    () => {
      process.stdout.write(
        `ready ${JSON.stringify({ port: simulator.port, controlPort: simulator.controlPort, mdnsName: simulator.mdnsName })}\n`,
      );
    },
    (error) => {
      process.stderr.write(`Cihaz benzetimi başlatılamadı: ${error.message}\n`);
      process.exit(1);
    },
  );
  const quit = () => simulator.stop().then(() => process.exit(0));
  process.on("SIGINT", quit);
  process.on("SIGTERM", quit);
}
