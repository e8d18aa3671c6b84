// The rendering policies that the benchmarks compare, as values of QEL_RENDERING (see
// platform/core/rendering_policy.hpp). "chosen" is the program's own choice (the variable
// empty); "composited" is the engine's defaults, which the program had before it chose.
//
// A benchmark measures the policies named by --rendering=a,b,… (default: composited,chosen).
export const RENDERINGS = {
  composited: 'acceleration=always,cache=web-browser,memory-limit=engine',
  'composited-viewer': 'acceleration=always,cache=document-viewer,memory-limit=engine',
  'on-demand': 'acceleration=on-demand,cache=document-viewer,memory-limit=engine',
  'no-compositing-browser': 'acceleration=never,cache=web-browser,memory-limit=engine',
  'no-compositing': 'acceleration=never,cache=document-viewer,memory-limit=engine',
  'no-compositing-limit': 'acceleration=never,cache=document-viewer,memory-limit=160',
  chosen: ''
};

export function renderingsFromArgs(argv, fallback = ['composited', 'chosen']) {
  const arg = argv.find((a) => a.startsWith('--rendering='));
  const names = arg ? arg.slice('--rendering='.length).split(',').filter(Boolean) : fallback;
  for (const name of names) if (!(name in RENDERINGS)) throw new Error(`no rendering "${name}" (${Object.keys(RENDERINGS).join(', ')})`);
  return names;
}

// The environment that makes a host take the rendering `name`.
export const renderingEnv = (name) => ({ QEL_RENDERING: RENDERINGS[name] });
