declare global {
  const __APP_VERSION__: string;
  const __SIGNING_SERVICE_URL__: string;
  namespace App {}
}
export {};
