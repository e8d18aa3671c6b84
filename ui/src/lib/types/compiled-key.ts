// The public half of the type-signing key, compiled in by the build's signing step.
import signing from '../../../generated/type-signing.json';
import type { VerificationKey } from './type-definition';
import { createTypeSignatureVerifier } from './type-signature';

export const typeVerificationKey: VerificationKey = signing.verificationKey as VerificationKey;

/** Verifies a definition's signature against the compiled key; never fails. */
export const verifyTypeSignature = createTypeSignatureVerifier(typeVerificationKey);
