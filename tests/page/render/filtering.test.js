// Anisotropic filtering is left out on a rasterizer known for its slow path, by
// the name the context reports and without drawing anything to measure it.
import test from 'node:test';
import assert from 'node:assert/strict';
import { deviceName, fitAnisotropy, filtering } from '../../../page/scripts/render/filtering.js';

const INFO = { UNMASKED_RENDERER_WEBGL: 0x9246 };
const gl = (unmasked, plain = 'WebKit WebGL') => ({
  RENDERER: 0x1f01,
  getExtension: (n) => (n === 'WEBGL_debug_renderer_info' && unmasked !== undefined ? INFO : null),
  getParameter: (p) => (p === INFO.UNMASKED_RENDERER_WEBGL ? unmasked : p === 0x1f01 ? plain : null),
});

test('the device name: unmasked where offered, else the plain one, else empty', () => {
  assert.equal(deviceName(gl('llvmpipe (LLVM 15.0.6, 256 bits)')), 'llvmpipe (LLVM 15.0.6, 256 bits)');
  assert.equal(deviceName(gl(undefined, 'Mesa softpipe')), 'Mesa softpipe');
  assert.equal(deviceName(gl(42)), '');
  assert.equal(deviceName({ getExtension() { throw new Error('lost'); } }), '');
});

test('llvmpipe gets no anisotropy and nothing is drawn to find out', () => {
  let drew = 0;
  const R = {
    getContext: () => gl('llvmpipe (LLVM 15.0.6, 256 bits)'),
    getRenderTarget() { drew++; return null; },
    setRenderTarget() { drew++; },
    render() { drew++; },
    capabilities: { getMaxAnisotropy: () => 16 },
  };
  const r = fitAnisotropy(R);
  assert.equal(r.ok, false);
  assert.equal(R.capabilities.getMaxAnisotropy(), 1);
  assert.equal(drew, 0);
  assert.equal(filtering.probe, r);
});
