// orvhost serve on a fresh company database, for the browser and server
// tests: registers the components, creates the database, seeds the sub-items
// asked for (with every right for the test's user) and starts the server.
//   ORV_BUILD_DIR    the build folder (bin/orvhost, lib/)
//   ORV_TEST_ENGINE  "postgresql": the database is a schema of its own on the
//                    server whose URI is in ORV_TEST_PG_URI; otherwise a SQLite file
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import readline from "node:readline";

const here = path.dirname(fileURLToPath(import.meta.url));
export const build = process.env.ORV_BUILD_DIR || path.resolve(here, "../../build/test");
const orvhost = path.join(build, "bin", "orvhost");
export const user = "browser";
// The longest a test waits for a reply, a window or a process: only a guard
// against a hang, never a pace; whatever comes sooner is taken at once.
export const GUARD = 120000;
const quote = (s) => "'" + String(s).replaceAll("'", "''") + "'";

// The environment without the system's own variables (ORV_...) that the user's
// shell may hold: a server under test never sees the user's registry, database
// or company.
function ownEnvironment() {
  return Object.fromEntries(Object.entries(process.env).filter(([k]) =>
    !k.startsWith("ORV_") || k.startsWith("ORV_TEST_") || k === "ORV_BUILD_DIR"));
}

// The company database of a server in `dir`: its setting, a runner of SQL
// texts that answers as the sqlite3 shell prints (columns split by "|", a row
// a line) and its removal. On PostgreSQL a schema of its own, as the C++
// tests' fixture makes it; without ORV_TEST_PG_URI the test fails, never skips.
function companyDatabase(dir, engine) {
  if (engine !== "postgresql") {
    const file = path.join(dir, "company.db");
    // The shell waits for the server's write lock as the tests' own connections
    // do (ORV_BUSY_TIMEOUT_MS), instead of failing at once with "database is locked".
    return { setting: "sqlite:" + file,
             sql: (text) => execFileSync("sqlite3", ["-cmd", ".timeout 60000", file, text], { encoding: "utf8" }),
             drop() {} };
  }
  const uri = process.env.ORV_TEST_PG_URI;
  if (!uri) throw new Error("ORV_TEST_PG_URI is not set: the PostgreSQL run needs the private server that scripts/test " +
                            "starts (or scripts/pg-server start DIR)");
  const psql = (target, text) => execFileSync("psql", ["-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", target, "-c", text],
                                              { encoding: "utf8" });
  const schema = `orv_b_${process.pid}_${path.basename(dir).replace(/[^a-z0-9]/gi, "").toLowerCase()}`;
  psql(uri, `CREATE SCHEMA ${schema}`);
  const setting = uri + (uri.includes("?") ? "&" : "?") + `options=-csearch_path%3D${schema}`;
  return { setting, sql: (text) => psql(setting, text), drop: () => psql(uri, `DROP SCHEMA ${schema} CASCADE`) };
}

// items: [{code, caption, progId, kind}] seeded unless the schema has them;
// fileLimit: the file limit of the server's process (ulimit -n), when given;
// serverEnv: more of the server's environment; engine: "sqlite" or "postgresql".
export async function startServer({ items = [], denied = [], fileLimit, serverEnv = {},
                                    engine = process.env.ORV_TEST_ENGINE || "sqlite" } = {}) {
  const dir = mkdtempSync(path.join(tmpdir(), "orv-browser-"));
  const company = companyDatabase(dir, engine);
  // The exports and reports of the forms go to the test's own folder.
  const env = { ...ownEnvironment(), ORV_REGISTRY: path.join(dir, "registry"),
                ORV_DATABASE: company.setting, ORV_UTENTE: user,
                ORV_EXPORT_DIR: path.join(dir, "export"), ORV_REPORT_DIR: path.join(dir, "reports") };
  const sql = company.sql;
  execFileSync(orvhost, ["register"], { env, stdio: "ignore" });
  execFileSync(orvhost, ["init"], { env, stdio: "ignore" });
  for (const f of items) {
    // A sub-item the schema seeds for the same ProgID is used as it is (its code and caption).
    const [code, caption] = sql(`SELECT cod_subvoce || '|' || des_subvoce FROM SY_SUBVOCE ` +
                                `WHERE cod_userservice = ${quote(f.progId)} LIMIT 1`).trim().split("|");
    if (code) Object.assign(f, { code, caption });
    else
      sql(`INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice, ind_tipo_elab) VALUES ` +
          `(${quote(f.code)}, ${quote(f.code)}, ${quote(f.caption)}, ${quote(f.progId)}, ${quote(f.kind || "B")})`);
    if (sql(`SELECT count(*) FROM SY_ABILITAZIONI WHERE cod_utente = ${quote(user)} AND cod_funzione = ${quote(f.code)}`).trim() === "0")
      sql(`INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, flg_inserimento, ` +
          `flg_cancellazione) VALUES (${quote(user)}, ${quote(f.code)}, '1', '1', '1', '1')`);
  }
  for (const f of denied)
    sql(`INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice) ` +
        `VALUES (${quote(f.code)}, 'TEST', ${quote(f.caption)}, ${quote(f.progId)})`);

  const command = fileLimit ? ["sh", ["-c", `ulimit -n ${fileLimit} && exec "$0" serve`, orvhost]] : [orvhost, ["serve"]];
  const server = spawn(command[0], command[1], { env: { ...env, ...serverEnv, ORV_SERVE_PORT: "0" }, stdio: ["ignore", "pipe", "pipe"] });
  const exited = new Promise((resolve) => server.on("exit", (code, signal) => resolve({ code, signal })));
  let errors = "";
  server.stderr.on("data", (d) => {
    errors += d;
    if (process.env.ORV_SERVE_VERBOSE) process.stderr.write(d);
  });
  const address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error("orvhost serve printed no address")), GUARD);
    readline.createInterface({ input: server.stdout }).on("line", (line) => {
      const m = line.match(/(http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+)/);
      if (m) { clearTimeout(timer); resolve(new URL(m[1])); }
    });
    server.on("exit", () => reject(new Error("orvhost serve ended before it printed its address:\n" + errors)));
  });
  return {
    dir, address, sql, server, exited,
    get errors() { return errors; },
    // The server's resident memory in kB.
    memory() {
      const m = readFileSync(`/proc/${server.pid}/status`, "utf8").match(/VmRSS:\s+(\d+)/);
      return m ? Number(m[1]) : 0;
    },
    // Ends the server (SIGTERM) and removes its folder; its exit status.
    async stop() {
      let code = 0;
      if (server.exitCode === null && server.signalCode === null) {
        server.kill("SIGTERM");
        ({ code } = await exited);
      } else code = server.exitCode;
      company.drop();
      rmSync(dir, { recursive: true, force: true });
      return code;
    },
  };
}
