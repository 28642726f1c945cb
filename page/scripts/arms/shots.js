// Film shots a weapon may ask for. Stand-in until the film shots are built: the names only.
export const SHOTS = Object.freeze(['wing', 'nose', 'rail', 'flyby', 'orbitS', 'shoulder', 'guncam', 'through',
  'hero', 'drop', 'swarmout', 'mchase', 'mside', 'mfront', 'seeker', 'smash', 'round', 'swarm', 'bombfall',
  'highline', 'beamline', 'vtail', 'vfront', 'tele', 'bullet', 'side', 'under', 'fall', 'wide', 'ground', 'burst']);
