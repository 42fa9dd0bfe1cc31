-- A sample dream dictionary update, to try the import. Some of these keywords already exist in
-- the starter dictionary with a different description; the rest are new.
BEGIN;

-- Refreshed entries
INSERT INTO tblKeywords (Keyword, Description) VALUES ('cat', 'Self-contained and hard to command, a cat often mirrors the part of you that wants closeness on its own terms. A cat that ignored you may point to affection you are waiting for rather than asking for.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('house', 'Think of the dream house as a floor plan of yourself. The rooms you kept walking past, and the ones you were glad to enter, can show what you are avoiding and what feels like home.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('water', 'Still, rushing, clear or muddy, dream water tends to take the shape of whatever you are feeling. How you behaved around it, whether wading in or keeping dry, may matter more than the water itself.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('falling', 'That lurch of falling often arrives when something you relied on has shifted: a plan, a role, a person. Some people find that in later dreams they land softly, once they trust they can cope.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('flying', 'Flight in a dream can feel like finally being allowed to rise above the small print of daily life. Pay attention to how high you dared to go and what tugged you back down.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('teeth', 'Our teeth are on show whenever we smile or speak, so dreams about them often turn on how we come across. Loose or crumbling teeth may surface when you feel your words are not landing.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('snake', 'A snake slipping out of its old skin is a picture of growth that requires letting go. Its bite, if it came, may point to a change that hurts before it helps.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('key', 'Holding a key means holding a possibility. If you could not find the lock it fitted, an answer may be ready before the question has become clear.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('door', 'Every door is a small decision about whether to go on. Doors that open onto the wrong room may mirror a choice that led somewhere you did not expect.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('mirror', 'Mirrors show us what we expect to see, which is not always the same as what is there. A reflection that moved on its own may hint at a side of you acting without permission.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('being chased', 'Whatever was behind you often gets bigger the longer you run. Asking, even afterwards, what the pursuer wanted can turn a nightmare into a useful conversation with yourself.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('losing teeth', 'Teeth coming loose one by one is among the most widely shared dreams. It tends to coincide with times of change, embarrassment or worry about saying the wrong thing.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('ocean', 'Standing before the ocean, you are faced with something far larger than yourself. The dream may be about awe as much as fear: a situation you cannot control, only learn to swim in.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('moon', 'The moon changes shape night after night yet stays itself. It may be pointing to a cycle in your moods or relationships, and to the intuition that guides you through it.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('fire', 'Fire transforms whatever it touches. A hearth fire may speak of warmth and desire kept safely, while a blaze out of control can mirror anger or passion that has jumped its bounds.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('baby', 'A new baby asks for care around the clock, much like a fresh venture or a newly discovered side of yourself. Whether you felt tender or anxious holding it may say how ready you feel.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('train', 'A train runs on rails someone else has laid. It may raise the question of whether your route through life is one you chose, or one you simply boarded.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('bridge', 'A bridge lets you cross what once kept you apart. Whether it was solid stone or a swaying rope may show how much you trust the change you are making.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('storm', 'A storm is the air finally releasing what has built up. After it passes, the dream may leave you with a cleared sky and a clearer view of what the tension was about.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('wedding', 'A dream wedding is rarely about the ceremony. It more often marks two things, ideas or parts of yourself, agreeing at last to share a future.');

-- New entries
INSERT INTO tblKeywords (Keyword, Description) VALUES ('lighthouse', 'A lighthouse stands alone to keep others from harm. It may point to guidance you are offering or seeking, or to the loneliness of always being the steady one.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('labyrinth', 'Unlike a maze, a labyrinth has only one path, winding but never false. The dream may be reassuring you that the long way round is still the way through.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('tidal wave', 'A wall of water rising on the horizon usually mirrors a feeling or event too big to outrun. Notice whether you froze, fled or turned to face it.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('paper boat', 'A paper boat carries hopes that are light and easily soaked. It may speak of a fragile plan, or of childlike trust in where the current will take you.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('kaleidoscope', 'Every twist of a kaleidoscope makes a new pattern out of the same pieces. Perhaps your situation simply needs to be seen from a different angle.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('music box', 'A music box plays the same small tune each time it is opened. It may hold a memory you keep returning to, tender or bittersweet.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('carousel', 'Round and round, rising and falling, yet never going anywhere: a carousel can be joyful or a sign you feel caught in a loop.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('quicksand', 'The harder you struggle in quicksand, the deeper you sink. The dream may be advising stillness and patience in a situation that punishes panic.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('meteor', 'A meteor blazes briefly and then is gone. It may point to a sudden event that changes the landscape, or a burst of inspiration worth catching quickly.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('aurora', 'Shimmering lights across a dark sky suggest wonder and rare beauty. An aurora may show up when you are on the edge of something remarkable, or need reminding that such things exist.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('iceberg', 'Most of an iceberg lies hidden beneath the surface. There may be far more to a situation, or a feeling, than you have acknowledged so far.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('telescope', 'A telescope brings far things close. You may be focusing on a distant goal, or overlooking what is right in front of you.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('typewriter', 'Each key of a typewriter strikes for good, with no easy undo. It may point to words you cannot take back, or a story you want to set down properly.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('treehouse', 'A treehouse is a hideaway built for play and secrecy. It may speak of a longing for childhood freedom, or for a private space of your own.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('spiral staircase', 'Climbing a spiral staircase, you pass the same view again from higher up. Growth that feels like repetition may actually be progress.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('mermaid', 'Half of the sea and half of the land, a mermaid lives between feeling and reason. She may stand for an allure you are drawn to, or a part of you that does not quite fit either world.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('phoenix', 'The phoenix burns and rises again from its own ashes. It may appear after a loss, promising that something new can grow from what has ended.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('snow globe', 'Inside a snow globe everything is perfect, tiny and sealed off. You may be longing for a sheltered world, or noticing how little air it lets in.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('pendulum', 'A pendulum swings from one extreme to the other. It may point to indecision, or to moods that have been swinging more widely than usual.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('cocoon', 'A cocoon hides a transformation that cannot be hurried. You may be in a quiet, inward phase that is doing more work than it appears.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('moth', 'Moths are drawn to light even when it burns. The dream may ask what attracts you so strongly that you forget to be careful.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('hummingbird', 'Hovering, darting and always in motion, a hummingbird brings quick joy and tireless energy. It may also hint that you need to pause long enough to drink.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('whirlpool', 'A whirlpool pulls everything toward its centre. You may feel dragged into a situation, habit or argument that is hard to swim free of.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('glacier', 'Glaciers move, but so slowly the change is almost invisible. Old feelings may be shifting beneath the surface, or a matter may simply need more time.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('lantern', 'A lantern carries a small light wherever you go. It may stand for the hope or knowledge that lets you take the next step, even if you cannot see the whole path.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('ferris wheel', 'A ferris wheel lifts you high, then brings you back down to where you began. It may mirror ups and downs you are learning to enjoy rather than fear.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('circus', 'Juggling acts, tightropes and clowns: a circus can reflect a life that feels chaotic or performed. Which act were you in?');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('mannequin', 'A mannequin has the shape of a person without the life. It may point to going through the motions, or to someone who seems polished but distant.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('scarecrow', 'Stuffed with straw and standing guard, a scarecrow frightens others off with a show of strength it does not have. Whose bravado, yours or another''s, might that be?');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('crystal ball', 'Gazing into a crystal ball suggests a wish to know what is coming. It may reflect anxiety about the future, or trust in your own intuition.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('shooting star', 'A shooting star invites a wish. It may point to hopes you rarely voice, or a brief chance that is worth seizing.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('black hole', 'A black hole swallows everything, even light. It may mirror something that drains your time or energy, or a fear of being consumed by a problem.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('sandcastle', 'A sandcastle is built knowing the tide will come. It may reflect delight in something temporary, or worry about how long your efforts will last.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('driftwood', 'Driftwood has been carried far and worn smooth by water. It may speak of resilience, or of feeling washed along without a say in where you land.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('wishing well', 'Tossing a coin into a wishing well means hoping for something out of your hands. What you wished for may be worth remembering on waking.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('time capsule', 'A time capsule holds messages for a future self. It may point to reflecting on how far you have come, or to promises you once made to yourself.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('stopped clock', 'A clock with frozen hands suggests a moment you cannot move past. Something may have halted your sense of time, for better or worse.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('puppet', 'A puppet moves only when its strings are pulled. The dream may ask who is directing your choices, or whom you are trying to control.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('chessboard', 'A chessboard turns life into strategy, with each move shaping the next. You may be thinking several steps ahead in a real situation, or feel like a pawn.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('firefly', 'Fireflies flicker briefly in the dark, small lights that come and go. They may point to fleeting moments of joy, or to ideas that need catching before they vanish.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('sunken ship', 'A ship lying on the seabed holds treasure and wreckage alike. It may point to something from the past that still has value, or to a loss you have not yet explored.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('floating island', 'An island drifting in the sky is unreachable and dreamlike. It may reflect an ideal that feels beautiful but detached from everyday life.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('echo', 'An echo returns your own voice to you. It may point to repeating patterns, or to words you said that are coming back.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('masquerade', 'At a masquerade everyone hides behind a mask. It may mirror social situations where you feel no one is showing their true face, yourself included.');

COMMIT;
