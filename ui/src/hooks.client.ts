import type { HandleClientError } from '@sveltejs/kit';

// Errors while loading or rendering go to the console; the error page shows their message
// ("Not found: /path" for a path that has no route).
export const handleError: HandleClientError = ({ error, message }) => {
  console.error(error);
  return { message: error instanceof Error ? error.message : message };
};
