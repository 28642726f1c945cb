// Jet materials in the world's light. Stand-in until the material patch is built:
// materials are returned as they are, and the ready materials are plain standard
// ones.
import { MeshStandardMaterial } from 'three';

export function haze(material) { return material; }

export function plating(env) {
  return new MeshStandardMaterial({ color: 0x6a7078, envMap: env || null, envMapIntensity: 0.8, metalness: 0.35, roughness: 0.5 });
}

export function matte(env, colour, options = {}) {
  return Object.assign(new MeshStandardMaterial({ color: colour, envMap: env || null, envMapIntensity: 0.7, roughness: 0.75 }), options);
}

export function tinted(env, colour) { return matte(env, colour); }

export function loft() { return null; }
export function mirror() { return null; }
export function wing() { return null; }
