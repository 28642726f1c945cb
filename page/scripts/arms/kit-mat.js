// The one material of a weapon model for one shade: the jets' own shading (haze) over
// a standard material whose colour, metalness, roughness and glow come per vertex, so
// a whole store is one draw call. The paint texture colours only painted vertices.
// Every weapon uses one of two programs: with paint and without.
import { MeshStandardMaterial } from 'three';
import { S } from '../core/state.js';
import { haze } from '../render/jet.js';

const VS_HEAD = 'attribute vec4 mr;\nvarying vec4 vMr;\n';
const FS_HEAD = 'varying vec4 vMr;\n';

// Paint only where the vertex is painted (mr.w).
const FS_MAP = /* glsl */ `
#ifdef USE_MAP
diffuseColor.rgb *= mix(vec3(1.), texture2D(map, vMapUv).rgb, vMr.w);
#endif
`;

// The vertex's roughness, varied by the shared noise where it is not a polished one.
const FS_ROUGH = /* glsl */ `
roughnessFactor = vMr.y;
if (roughnessFactor >= .12) roughnessFactor += .22 * (texture2D(tD, vP.xy * 3.1 + vP.z * 1.3 + .17).r - .5);
roughnessFactor = clamp(roughnessFactor, .04, 1.);
`;

const after = (src, chunk, add) => src.replace(`#include <${chunk}>`, `#include <${chunk}>\n${add}`);

function patch(sh) {
  sh.vertexShader = after(after(sh.vertexShader, 'common', VS_HEAD), 'begin_vertex', 'vMr = mr;');
  let fs = after(sh.fragmentShader, 'common', FS_HEAD);
  fs = fs.replace('#include <map_fragment>', FS_MAP);
  fs = after(fs, 'roughnessmap_fragment', FS_ROUGH);
  fs = after(fs, 'metalnessmap_fragment', 'metalnessFactor = vMr.x;');
  fs = after(fs, 'emissivemap_fragment', 'totalEmissiveRadiance += vColor.rgb * vMr.z;');
  sh.fragmentShader = fs;
}

// tex: null or { map, bump }.
export function armMaterial(tex, shade) {
  const m = new MeshStandardMaterial({
    envMap: S.env || null, envMapIntensity: 0.85, vertexColors: true, metalness: 1, roughness: 1,
    map: tex ? tex.map : null, bumpMap: tex ? tex.bump : null, bumpScale: 1.2,
  });
  haze(m, null, shade);
  const jet = m.onBeforeCompile;
  m.onBeforeCompile = (sh, r) => { jet(sh, r); patch(sh); };
  const key = 'arms' + (tex ? 1 : 0) + m.customProgramCacheKey();
  m.customProgramCacheKey = () => key;
  return m;
}

// The environment map may come after the material: follow the scene's.
export function freshen(m) {
  const env = S.env || null;
  if (m.envMap !== env) { m.envMap = env; m.needsUpdate = true; }
  return m;
}
