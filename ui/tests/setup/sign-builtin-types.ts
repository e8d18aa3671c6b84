import { signBuiltinTypes } from '../../../tools/sign-builtin-types.mjs';

export default function setup(): void {
  signBuiltinTypes();
}
