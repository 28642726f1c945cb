// An HTTPS file server for the updater's tests.
//   node server.mjs ROOT CERT KEY
// Prints its port, then serves the files under ROOT with their length;
// /chunked/PATH sends the same file without a length; /status/NNN answers that
// status; /redirect-http/PATH redirects to plain http. Ends when its standard input closes, so it never outlives its test.
import fs from 'node:fs';
import https from 'node:https';
import path from 'node:path';

const [root, cert, key] = process.argv.slice(2);
const base = path.resolve(root);
const PIECE = 16384;

function sendInPieces(res, data) {
  let at = 0;
  const next = () => {
    if (at >= data.length) return res.end();
    const piece = data.subarray(at, at + PIECE);
    at += PIECE;
    res.write(piece, next);
  };
  next();
}

const server = https.createServer({ cert: fs.readFileSync(cert), key: fs.readFileSync(key) }, (req, res) => {
  let name = decodeURIComponent(new URL(req.url, 'https://127.0.0.1').pathname);
  const status = /^\/status\/(\d{3})$/.exec(name);
  if (status) {
    res.writeHead(Number(status[1]), { 'content-type': 'text/plain' });
    res.end('not here');
    return;
  }
  if (name.startsWith('/redirect-http/')) {
    res.writeHead(302, { location: `http://127.0.0.1:${server.address().port}/${name.slice(15)}` });
    res.end();
    return;
  }
  const chunked = name.startsWith('/chunked/');
  if (chunked) name = name.slice('/chunked'.length);
  const file = path.resolve(base, '.' + name);
  if (!file.startsWith(base + path.sep)) {
    res.writeHead(403);
    res.end();
    return;
  }
  fs.readFile(file, (err, data) => {
    if (err) {
      res.writeHead(404);
      res.end();
      return;
    }
    const headers = { 'content-type': 'application/octet-stream' };
    if (!chunked) headers['content-length'] = data.length;
    res.writeHead(200, headers);
    sendInPieces(res, data);
  });
});

server.listen(0, '127.0.0.1', () => console.log(server.address().port));
process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
