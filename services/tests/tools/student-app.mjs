#!/usr/bin/env node
// Plays the student application's side of homework: signs in as a student
// with the identity number and the seeded student password, lists the
// student's homework and sends work (documents) for one of them.
//
// As a tool: student-app.mjs --api https://127.0.0.1:8443/v1 --ca DATA/tls/ca.pem
//   --password-file DATA/seed-students.json --identity 11-DIGITS --homework ID [files...]
import { readFileSync } from "node:fs";
import { Agent } from "node:https";
import { createRequire } from "node:module";
import { basename, dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root =
  process.env.KELVORA_ROOT ??
  resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
const require = createRequire(join(root, "panel/package.json"));
const axios = require("axios");

// A one-page PDF, enough for a document that is what its name says.
export const SAMPLE_PDF = Buffer.from(
  "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n" +
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n",
);

export class StudentApp {
  constructor({ apiUrl, ca }) {
    this.http = axios.create({
      baseURL: apiUrl,
      httpsAgent: new Agent({ ca }),
      validateStatus: () => true,
    });
  }

  async signIn(identity, password) {
    const res = await this.http.post("/student-app/login", {
      identity,
      password,
    });
    if (res.status !== 200)
      throw new Error(`sign-in ${res.status}: ${JSON.stringify(res.data)}`);
    this.http.defaults.headers.common.Authorization = `Bearer ${res.data.token}`;
    this.student = res.data.student;
    return res.data.student;
  }

  async homeworks() {
    const res = await this.http.get("/student-app/homeworks");
    if (res.status !== 200)
      throw new Error(`homeworks ${res.status}: ${JSON.stringify(res.data)}`);
    return res.data;
  }

  // Sends documents ({ name, data, type }) for a homework; answers the raw response.
  send(homeworkId, documents) {
    const form = new FormData();
    form.append("homework_id", String(homeworkId));
    for (const { name, data, type } of documents)
      form.append(
        "documents",
        new Blob([data], { type: type ?? "application/pdf" }),
        name,
      );
    return this.http.post("/student-app/homeworks/send", form);
  }
}

async function main(argv) {
  const option = (name) => {
    const at = argv.indexOf(`--${name}`);
    return at >= 0 ? argv[at + 1] : undefined;
  };
  const files = argv.filter(
    (arg, i) => !arg.startsWith("--") && !argv[i - 1]?.startsWith("--"),
  );
  const app = new StudentApp({
    apiUrl: option("api"),
    ca: readFileSync(option("ca"), "utf8"),
  });
  const { password } = JSON.parse(
    readFileSync(option("password-file"), "utf8"),
  );
  const student = await app.signIn(option("identity"), password);
  const documents = files.length
    ? files.map((file) => ({ name: basename(file), data: readFileSync(file) }))
    : [{ name: "odev.pdf", data: SAMPLE_PDF }];
  const res = await app.send(option("homework"), documents);
  console.log(
    `${student.name_lastname}: ${res.status} ${JSON.stringify(res.data)}`,
  );
  if (res.status !== 200) process.exitCode = 1;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(error.message);
    process.exit(1);
  });
}
