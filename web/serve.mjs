// A static server for the built site on 127.0.0.1 (scripts/web and the browser tests).
// serve.mjs SITE_DIR [PORT]: serves on PORT, or on the first free port of 8700-8799.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

export function startServer(siteDir, port = 0) {
  const root = resolve(siteDir);
  const server = createServer(async (req, res) => {
    let path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      // The worker keeps the offline copy; the browser's own cache must not keep an old build.
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
    }
  });
  const tryPort = (p) =>
    new Promise((ok, fail) => {
      server.once('error', fail);
      server.listen(p, '127.0.0.1', () => {
        server.off('error', fail);
        ok(server);
      });
    });
  return (async () => {
    if (port) return tryPort(port);
    for (let p = 8700; p < 8800; p++) {
      try {
        return await tryPort(p);
      } catch (e) {
        if (e.code !== 'EADDRINUSE') throw e;
      }
    }
    throw new Error('no free port in 8700-8799');
  })();
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [site, port] = process.argv.slice(2);
  if (!site) {
    console.error('usage: serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  const server = await startServer(site, Number(port) || 0);
  const { port: bound } = server.address();
  console.log(`Skystunt is served at http://127.0.0.1:${bound}/index.html (Ctrl+C stops)`);
}
