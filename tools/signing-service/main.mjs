// Runs the type-signing service: node tools/signing-service/main.mjs [--host H] [--port P] [--origin O]
// The key: QEL_TYPE_SIGNING_KEY (a PEM or JWK file), else the development build's throwaway key.
import { parseArgs } from 'node:util';
import { loadSigningKey } from '../type-signing.mjs';
import { APP_ORIGIN, createSigningService } from './signing-service.mjs';

const { values } = parseArgs({
  options: {
    host: { type: 'string', default: '127.0.0.1' },
    port: { type: 'string', default: '8787' },
    origin: { type: 'string', default: APP_ORIGIN }
  }
});
const port = Number(values.port);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`signing service: "${values.port}" is not a port number`);
  process.exit(2);
}
const { key, path, throwaway } = loadSigningKey();
const server = createSigningService({ key, origin: values.origin });
server.on('error', (error) => {
  console.error(`signing service: ${error.message}`);
  process.exit(1);
});
server.listen(port, values.host, () => {
  const { port: bound } = /** @type {import('node:net').AddressInfo} */ (server.address());
  console.log(`signing service on http://${values.host}:${bound}/get_signature (${throwaway ? 'throwaway key ' : 'key '}${path})`);
});
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
