// The display page in headless Chromium: orvhost serve on a fresh SQLite
// company database whose menu holds the test form, driven as a person would.
// Each form is one case of `forms` below: its sub-item, its ProgID and the
// steps that drive it; the token checks run once for the server.
//   ORV_BUILD_DIR  the build folder (bin/orvhost, lib/)   CHROMIUM  the browser (default: chromium on PATH)
// Exit status 77 (skipped) only when no Chromium is installed.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import readline from "node:readline";

const here = path.dirname(fileURLToPath(import.meta.url));
const build = process.env.ORV_BUILD_DIR || path.resolve(here, "../../build/test");
const orvhost = path.join(build, "bin", "orvhost");

function which(name) {
  try {
    return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
  } catch {
    return "";
  }
}
const browserPath = process.env.CHROMIUM || which("chromium") || which("chromium-browser");
if (!browserPath || !existsSync(browserPath)) {
  console.log("browser tests skipped: Chromium is not installed (apt-get install chromium; scripts/test does)");
  process.exit(77);
}
let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch {
  console.error("browser tests: playwright-core is missing: run npm ci in tests/browser (scripts/test does)");
  process.exit(1);
}

const WAIT = 10000;
const user = "browser";

// The forms the page is tested on. A case names its sub-item (seeded into
// SY_SUBVOCE with the read right for the test's user) and drives the form.
const forms = [
  {
    code: "PROVA",
    caption: "Prova del display",
    progId: "ORVTest.frmProva",
    async drive(page) {
      const form = page.locator("#form-frmProva");
      await form.waitFor({ timeout: WAIT });
      await assertText(page.locator("#form-frmProva .caption"), "Prova");
      await assertText(page.locator('[data-name="staBarra"] span').first(), "Pronto");
      await assertText(page.locator('[data-name="fraDati"] legend'), "Dati");

      // A text and its dependant: the code follows the name once the focus moves on.
      await page.fill('[data-control="txtNome"]', "Rossi");
      await page.click('[data-control="txtCodice"]');
      await page.waitForFunction(() => document.querySelector('[data-control="txtCodice"]').value === "ROS",
                                 null, { timeout: WAIT });
      assert.equal(await page.inputValue('[data-control="txtNome"]'), "Rossi");

      // The other tab page, and a tick that disables the first page's frame.
      await page.click('[data-name="tabSchede"] .tabs button:has-text("Opzioni")');
      const tick = page.locator('[data-control="chkAttivo"]');
      await tick.waitFor({ state: "visible", timeout: WAIT });
      assert.equal(await tick.isChecked(), true);
      await tick.click();
      await page.waitForFunction(() => !document.querySelector('[data-control="chkAttivo"]').checked, null,
                                 { timeout: WAIT });
      await page.click('[data-name="tabSchede"] .tabs button:has-text("Generale")');
      await page.waitForFunction(() => document.querySelector('[data-control="txtNome"]').disabled, null,
                                 { timeout: WAIT });

      // A toolbar tool whose question is answered in the page.
      await page.click('[data-tool="mnuLancia"]');
      await assertText(page.locator("#box .text"), "Confermi il lancio?");
      await page.click('#box [data-answer="6"]');
      await page.locator("#overlay").waitFor({ state: "hidden", timeout: WAIT });

      // Closing asks about the unsaved changes; "No" closes the form.
      await page.click('[data-control="cmdChiudi"]');
      await assertText(page.locator("#box .text"), "Salvare le modifiche?");
      await page.click('#box [data-answer="7"]');
      await form.waitFor({ state: "detached", timeout: WAIT });
    },
  },
  {
    // The VAT-code maintenance: the schema seeds its sub-item and orvhost init grants it.
    code: "CAGSIVA",
    caption: "Codici IVA",
    progId: "ORVURIva.clsUrIva",
    seeded: true,
    async drive(page) {
      const form = page.locator("#form-frmURIva");
      await form.waitFor({ timeout: WAIT });
      const vat = (column) => sql(`SELECT ${column} FROM CA_IVA WHERE cod_iva = 'B22'`).trim();

      // A new code saved from the toolbar reaches the database.
      await page.fill('[data-control="txtcod_iva"]', "B22");
      await page.fill('[data-control="txtdes_iva"]', "Iva dal browser");
      // Leaving the rate sends the focus on to the deductible share: the page
      // follows, and what is typed afterwards in another field is taken.
      await page.fill('[data-control="txtprc_iva"]', "22");
      await page.click('[data-control="txtdes_iva"]');
      await page.waitForFunction(() => document.activeElement.dataset.control === "txtprc_indetraibile", null,
                                 { timeout: WAIT });
      await page.fill('[data-control="txtdes_iva"]', "Iva dal browser al 22");
      await page.click('[data-control="txtcod_iva"]');
      await page.click('[data-tool="mnuSalva"]');
      await waitFor(() => vat("des_iva") === "Iva dal browser al 22", "the new VAT code is saved");
      assert.equal(Number(vat("prc_iva")), 22);

      // Deleting asks first; "Yes" removes the row.
      await page.click('[data-tool="mnuElimina"]');
      await page.locator("#box .text").waitFor({ timeout: WAIT });
      await page.click('#box [data-answer="6"]');
      await waitFor(() => vat("count(*)") === "0", "the VAT code is deleted");
      await page.locator("#overlay").waitFor({ state: "hidden", timeout: WAIT });

      await page.click('[data-tool="mnuChiudi"]');
      await form.waitFor({ state: "detached", timeout: WAIT });
    },
  },
  {
    // The company utilities, seeded and granted like the VAT codes: a ticked
    // utility run from the toolbar calls its stored procedure, which the
    // stand-in records in SY_TRACE.
    code: "UTILAZI",
    caption: "Utilità Azienda",
    progId: "ORVURUtilitaAzi.clsUrUtilitaAzi",
    seeded: true,
    async drive(page) {
      const form = page.locator("#form-frmUrUtilitaAzi");
      await form.waitFor({ timeout: WAIT });
      const box = page.locator('[data-control="chkflg_utilita_fatt"]');
      await box.click();
      await page.waitForFunction(() => document.querySelector('[data-control="chkflg_utilita_fatt"]').checked, null,
                                 { timeout: WAIT });
      await page.click('[data-tool="mnuElabora"]');
      await waitFor(() => sql("SELECT des_trace FROM SY_TRACE").includes("P_CG_RICOS_FATTURATO("),
                    "the ticked utility runs its procedure");
      await page.click('[data-tool="mnuChiudi"]');
      await form.waitFor({ state: "detached", timeout: WAIT });
    },
  },
  {
    // The VAT giro posting, seeded and granted like the company utilities: it
    // opens from the menu and closes from the toolbar.
    code: "CGGENGIROIVA",
    caption: "Contabilizzazione giroconti liquid. IVA",
    progId: "ORVURGenGiroIva.clsUrGenGiroIva",
    seeded: true,
    async drive(page) {
      const form = page.locator("#form-frmUrGenGiroIva");
      await form.waitFor({ timeout: WAIT });
      await page.locator('[data-tool="mnuChiudi"]').waitFor({ timeout: WAIT });
      await page.click('[data-tool="mnuChiudi"]');
      await form.waitFor({ state: "detached", timeout: WAIT });
    },
  },
  {
    // The income-data transfer, seeded and granted like the company utilities:
    // it opens from the menu on its tax period and closes from the toolbar.
    code: "TFREDDITI",
    caption: "Trasferimento dati redditi",
    progId: "ORVURTfRedditi.clsUrTfRedditi",
    seeded: true,
    async drive(page) {
      const form = page.locator("#form-frmUrTfRedditi");
      await form.waitFor({ timeout: WAIT });
      await page.locator('[data-tool="mnuChiudi"]').waitFor({ timeout: WAIT });
      await page.click('[data-tool="mnuChiudi"]');
      await form.waitFor({ state: "detached", timeout: WAIT });
    },
  },
];

// Waits until `done()` holds.
async function waitFor(done, what) {
  for (const deadline = Date.now() + WAIT; !done(); await new Promise((r) => setTimeout(r, 50))) {
    if (Date.now() > deadline) assert.fail(`timed out: ${what}`);
  }
}

// Waits until `locator` shows `text`.
async function assertText(locator, text) {
  await locator.waitFor({ timeout: WAIT });
  const deadline = Date.now() + WAIT;
  for (;;) {
    const now = (await locator.textContent()) || "";
    if (now.includes(text)) return;
    if (Date.now() > deadline) assert.fail(`expected "${text}", the page shows "${now}"`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

let dir, server, address, browser, exited;
const env = () => ({ ...process.env, ORV_REGISTRY: path.join(dir, "registry"),
                     ORV_DATABASE: "sqlite:" + path.join(dir, "company.db"), ORV_UTENTE: user });
const sql = (text) => execFileSync("sqlite3", [path.join(dir, "company.db"), text], { encoding: "utf8" });
const quote = (s) => "'" + String(s).replaceAll("'", "''") + "'";

before(async () => {
  dir = mkdtempSync(path.join(tmpdir(), "orv-browser-"));
  execFileSync(orvhost, ["register"], { env: env(), stdio: "ignore" });
  execFileSync(orvhost, ["init"], { env: env(), stdio: "ignore" });
  for (const f of forms.filter((f) => !f.seeded)) {
    sql(`INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice) VALUES ` +
        `(${quote(f.code)}, 'TEST', ${quote(f.caption)}, ${quote(f.progId)})`);
    sql(`INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, flg_inserimento, ` +
        `flg_cancellazione) VALUES (${quote(user)}, ${quote(f.code)}, '1', '1', '1', '1')`);
  }
  // A sub-item the user holds no right on stays out of the menu.
  sql("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice) " +
      "VALUES ('NEGATA', 'TEST', 'Voce negata', 'ORVTest.frmProva')");

  server = spawn(orvhost, ["serve"], { env: { ...env(), ORV_SERVE_PORT: "0" }, stdio: ["ignore", "pipe", "pipe"] });
  exited = new Promise((resolve) => server.on("exit", (code, signal) => resolve({ code, signal })));
  server.stderr.on("data", (d) => process.stderr.write(d));
  address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("orvhost serve printed no address")), 60000);
    readline.createInterface({ input: server.stdout }).on("line", (line) => {
      const m = line.match(/(http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+)/);
      if (m) { clearTimeout(timer); resolve(new URL(m[1])); }
    });
    server.on("exit", () => reject(new Error("orvhost serve ended before it printed its address")));
  });
  browser = await chromium.launch({ executablePath: browserPath, headless: true,
                                    args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"] });
});

after(async () => {
  if (browser) await browser.close();
  if (server && server.exitCode === null) {
    server.kill("SIGTERM");
    const { code } = await exited;
    assert.equal(code, 0, "orvhost serve ends cleanly on SIGTERM");
  }
  if (dir) rmSync(dir, { recursive: true, force: true });
});

test("the menu lists the sub-items the user may open", async () => {
  const page = await browser.newPage();
  await page.goto(address.href);
  const items = page.locator("#items button");
  await items.first().waitFor({ timeout: WAIT });
  const menu = [...forms].sort((x, y) => x.code.localeCompare(y.code));
  assert.deepEqual(await items.allTextContents(), menu.map((f) => f.caption));
  await page.close();
});

for (const f of forms) {
  test(`${f.code}: opened from the menu and driven in the page`, async () => {
    const page = await browser.newPage();
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));
    await page.goto(address.href);
    await page.click(`#items button[data-code="${f.code}"]`);
    await f.drive(page);
    assert.deepEqual(problems, []);
    assert.equal(await page.locator("#notice").isHidden(), true, await page.locator("#notice").textContent());
    await page.close();
  });
}

test("requests without the token, or with another one, are refused", async () => {
  const bare = `http://${address.host}/`;
  for (const target of [bare, bare + "app.js", bare + "?token=" + "0".repeat(64)]) {
    const r = await fetch(target);
    assert.equal(r.status, 403, target);
    assert.match(await r.text(), /^refused: the session token is (missing|wrong)/);
  }
  const page = await browser.newPage();
  const response = await page.goto(bare);
  assert.equal(response.status(), 403);
  assert.match(await page.textContent("body"), /refused: the session token is missing/);
  // From the page of another origin, even the right token opens no socket.
  const other = await fetch(address.href, { headers: { Origin: "http://evil.example" } });
  assert.equal(other.status, 403);
  assert.match(await other.text(), /another origin/);
  await page.close();
});

test("the trace holds the refusals and the forms opened, never the token", async () => {
  // The server writes its trace on the forms' thread: give it a moment.
  let trace = "";
  for (const deadline = Date.now() + WAIT; Date.now() < deadline; await new Promise((r) => setTimeout(r, 100))) {
    trace = sql("SELECT des_trace FROM SY_TRACE ORDER BY prg_trace");
    if (forms.every((f) => trace.includes(`opened ${f.code} `))) break;
  }
  assert.match(trace, /orvhost serve: refused GET \/: the session token is missing/);
  for (const f of forms) assert.match(trace, new RegExp(`orvhost serve: opened ${f.code} `));
  assert.equal(trace.includes(address.searchParams.get("token")), false);
});
