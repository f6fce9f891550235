// A static file server on 127.0.0.1 for trying the site locally and for the browser tests: each
// URL prefix maps to a folder. Run as a script it serves one folder on a free port and prints it.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
};

// folders: {'/': '/path/site', '/expected/': '/path/expected'}. Resolves to the listening server.
export function serve(folders, port = 0) {
  const prefixes = Object.keys(folders).sort((a, b) => b.length - a.length);
  const answer = (response, status, text) => {
    response.writeHead(status, { 'Content-Type': 'text/plain' });
    response.end(text + '\n');
  };
  // Every request is answered, a malformed one with 400: nothing a client sends ends the server.
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      answer(response, 400, 'bad request');
      return;
    }
    try {
      const prefix = prefixes.find((p) => path.startsWith(p));
      const root = prefix !== undefined ? resolve(folders[prefix]) : null;
      let file = root ? join(root, normalize('/' + path.slice(prefix.length))) : null;
      const within = root && (root.endsWith(sep) ? root : root + sep);
      if (!file || !(file === root || file.startsWith(within))) throw new Error('outside');
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const body = await readFile(file);
      response.writeHead(200, {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(body);
    } catch {
      if (!response.headersSent) answer(response, 404, 'not found');
      else response.destroy();
    }
  });
  server.on('clientError', (error, socket) => {
    if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
    else socket.destroy();
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] || '.';
  const server = await serve({ '/': folder }, Number(process.argv[3] || 0));
  console.log(`http://127.0.0.1:${server.address().port}/`);
}
