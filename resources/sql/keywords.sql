-- Starter dream dictionary: common dream symbols and what they may point to in waking life.
-- The meanings were written for this program; they are prompts for reflection, not verdicts.
BEGIN;

-- Animals
INSERT INTO tblKeywords (Keyword, Description) VALUES ('bear', 'A bear can stand for strength you are holding in reserve, or for a protective instinct that turns fierce when something close to you feels threatened. Notice whether you were the one keeping your distance.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('bird', 'Birds often carry a wish for perspective or freedom from a situation that feels earthbound. A singing bird may hint at news or ideas you are ready to let out.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('cat', 'A cat may reflect your independent side, or a part of your life that keeps its own counsel and will not be hurried. Its mood in the dream can say a lot about how you feel about your own boundaries.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('dog', 'Dogs tend to appear when loyalty and companionship are on your mind. A friendly dog can mirror a relationship you trust, while a snarling one may point to a friendship under strain.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('fish', 'Fish move beneath the surface, much like thoughts and feelings you sense but have not yet put into words. Catching one can suggest an insight is finally within reach.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('horse', 'A horse often speaks of drive and momentum: the energy that carries you toward a goal. Whether you ride it calmly or cling on may show how in control of that energy you feel.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('snake', 'Snakes are old symbols of change, since they shed their skin to grow. The dream may be pointing to a transformation you fear or a quiet worry you have not looked at directly.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('spider', 'A spider can represent patience and careful building, or a sense of being caught in a web of obligations. Ask yourself who is spinning and who is caught.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('wolf', 'The wolf may stand for instinct, belonging to a pack, or a hunger you keep hidden. A lone wolf could echo a feeling of isolation, or a choice to go your own way.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('owl', 'Owls see in the dark, so they often arrive when you are looking for clarity in something murky. Consider what you already know but have not admitted to yourself.');

-- People
INSERT INTO tblKeywords (Keyword, Description) VALUES ('baby', 'A baby often marks something new and fragile in your life: a project, a relationship or a side of yourself that needs care. How you handle it in the dream may mirror how ready you feel.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('stranger', 'A stranger can be a part of yourself you have not yet come to know. Their manner toward you may hint at whether that unfamiliar side feels welcome or threatening.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('mother', 'A mother figure tends to bring up questions of nurture, comfort and expectation. The dream may be about how you look after yourself as much as about the woman herself.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('father', 'A father figure often touches on authority, guidance or approval you seek. It can also reflect the way you set rules and limits for yourself.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('teacher', 'Teachers appear when you are learning something in waking life, sometimes the hard way. Think about which lesson keeps coming back to you.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('crowd', 'Being in a crowd can speak of belonging, or of feeling lost among others'' opinions. Notice whether you blended in or stood apart.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('doctor', 'A doctor may signal that something in your life wants attention or healing. It can also reflect trust, or the lack of it, in people who claim to know best.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('twin', 'A twin can stand for two sides of yourself that pull in different directions. The dream might be asking you to reconcile them rather than choose.');

-- Places
INSERT INTO tblKeywords (Keyword, Description) VALUES ('house', 'A house is often read as the self, with each room holding a different part of your life. Finding an unknown room may mean you are discovering new abilities or interests.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('school', 'Dreams of school tend to return when you feel tested or judged, long after your school days ended. They may point to a current situation where you fear being found unprepared.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('hospital', 'A hospital may reflect a need to recover, rest or be looked after. It can also show worry about someone else''s wellbeing.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('church', 'A church or other place of worship may point to questions of meaning, values or belonging. It can be a sign you are looking for quiet and reflection.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('forest', 'A forest can represent the unknown parts of your inner life, both rich and easy to get lost in. Whether the path was clear may say something about how certain you feel right now.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('island', 'An island may speak of solitude, whether longed for or imposed. Consider whether you are seeking space or feeling cut off from the people around you.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('prison', 'A prison often mirrors a feeling of being confined by a duty, a habit or a choice you made. The dream may ask which of those walls you could actually walk through.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('airport', 'An airport is a place of transition and waiting. It may reflect a change you are about to make, or restlessness while you wait for one.');

-- Actions
INSERT INTO tblKeywords (Keyword, Description) VALUES ('falling', 'Falling usually reflects a loss of footing: in work, a relationship or your own confidence. It can also be a sign you are ready to let go of something you have held too tightly.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('flying', 'Flying often comes with a sense of freedom and rising above everyday limits. If flight was hard to sustain, you may be doubting whether that freedom can last.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('running', 'Running may show urgency, either toward something you want or away from something you would rather not face. Ask yourself which direction you were really going.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('swimming', 'Swimming suggests how you are moving through your emotions. Easy strokes may mean you feel at home with them; struggling may mean they are running deep right now.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('climbing', 'Climbing often reflects ambition and effort toward a goal. The difficulty of the climb may mirror how demanding that goal feels in waking life.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('hiding', 'Hiding can point to something you would rather keep out of view, from others or from yourself. It may also be a plain wish for a break from being seen.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('dancing', 'Dancing tends to express joy, ease and harmony with others. It may show a part of life where things are finally flowing, or one where you wish they did.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('drowning', 'Drowning often speaks of being overwhelmed, as though feelings or demands have risen over your head. It can be a prompt to ask for help before things get heavier.');

-- Objects
INSERT INTO tblKeywords (Keyword, Description) VALUES ('key', 'A key suggests access: an answer, an opportunity or a solution you have been searching for. Think about which door in your life it might open.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('door', 'Doors mark thresholds between one stage and the next. An open door may invite change, while a closed one can show hesitation about what lies beyond.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('mirror', 'A mirror invites you to look at how you see yourself. A distorted reflection may mean your self-image and how you really are have drifted apart.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('car', 'A car often represents the direction your life is taking and who is steering it. Being a passenger may hint that someone else is making the decisions.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('phone', 'A phone speaks of communication and connection. A call that will not go through may mirror a conversation you have been unable to have.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('money', 'Money in dreams often stands for worth, energy or security rather than actual finances. Finding or losing it may reflect how valued you feel lately.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('ladder', 'A ladder suggests progress taken one step at a time. A missing rung can point to a gap in skills or support you sense on the way up.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('clock', 'A clock draws attention to time: deadlines, ageing or a feeling that the moment to act is slipping by. It may be urging you not to put something off.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('bridge', 'A bridge marks a crossing from one situation to another. Its condition may show how confident you feel about making that transition.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('letter', 'A letter may bring a message you have been waiting for, or one you are afraid to receive. Consider who it came from and whether you dared to open it.');

-- Nature
INSERT INTO tblKeywords (Keyword, Description) VALUES ('water', 'Water often mirrors your emotional state. Calm, clear water can suggest peace, while murky or rough water may show feelings that are unsettled.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('fire', 'Fire can stand for passion and creative energy, or for anger that threatens to spread. Whether it warmed you or burned you is worth noting.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('storm', 'A storm often reflects tension that has been building and is ready to break. It may be a sign that a conflict needs to come out in the open.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('moon', 'The moon is tied to intuition, cycles and the quieter parts of the mind. It may invite you to trust a feeling you cannot fully explain.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('sun', 'The sun tends to signal clarity, warmth and vitality. A bright sun may mirror optimism; a hidden one may hint at energy you are waiting to get back.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('ocean', 'The ocean can represent the vastness of your unconscious or of a situation too big to see the edges of. Standing at the shore may suggest you are weighing whether to dive in.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('mountain', 'A mountain often stands for a major challenge or goal. Reaching the top may point to accomplishment, while a distant peak may show how far you feel you still have to go.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('rain', 'Rain can bring release, like tears that clear the air, or renewal after a dry spell. A gentle rain often feels cleansing rather than gloomy.');

-- Body
INSERT INTO tblKeywords (Keyword, Description) VALUES ('teeth', 'Teeth are linked to confidence and how we present ourselves to others. Dreams about them may surface when you worry about how you come across.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('hair', 'Hair often reflects identity, vitality and self-image. Cutting it may suggest you are ready for a fresh start.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('hands', 'Hands speak of what you create, hold on to or reach for. Empty or injured hands may reflect a sense that you cannot act as you would like.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('eyes', 'Eyes relate to insight and to being seen. Trouble seeing in a dream may point to something in waking life you are not ready to look at.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('blood', 'Blood can represent life force, family ties or a cost you are paying. Its meaning often depends on whether it felt alarming or simply present.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('feet', 'Feet are about grounding and the path you walk. Bare feet may suggest a wish to feel more connected to where you stand.');

-- Feelings
INSERT INTO tblKeywords (Keyword, Description) VALUES ('fear', 'Fear in a dream is often a rehearsal, letting you meet a worry somewhere safe. Naming what frightened you can make the waking version smaller.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('joy', 'Joy in a dream may point to something your waking life is quietly getting right. It can also show a wish for more lightness than you currently allow yourself.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('anger', 'Anger in dreams often carries feelings you held back during the day. It may be worth asking what boundary you felt was crossed.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('grief', 'Grief may surface in dreams long after a loss, as part of making peace with it. It can also mark the end of a chapter that is not a death at all.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('shame', 'Shame in a dream often echoes a fear of being judged or exposed. Try to notice whose judgement you were really worried about.');

-- Colours
INSERT INTO tblKeywords (Keyword, Description) VALUES ('red', 'Red is the colour of strong feeling: love, anger, urgency or energy. A red detail in a dream often marks what most needs your attention.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('blue', 'Blue tends to suggest calm, distance or reflection. It may also tint a dream with a gentle sadness.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('black', 'Black can represent the unknown, mystery or something you keep hidden. It is not always dark in mood; it can also be the blank space before something new.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('white', 'White often stands for a fresh start, clarity or simplicity. It can also feel empty, as if something is waiting to be filled in.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('green', 'Green is linked to growth, healing and renewal. It may also hint at envy, depending on how the dream felt.');

-- Numbers
INSERT INTO tblKeywords (Keyword, Description) VALUES ('one', 'The number one can point to beginnings, independence or focus on yourself. It may show a moment to take the first step alone.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('three', 'Three often suggests balance, creativity or a relationship between three parties. Consider whether a third factor is changing a situation you thought was simple.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('seven', 'Seven is often tied to reflection, completeness or a search for meaning. It may mark the end of one cycle before the next begins.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('thirteen', 'Thirteen carries an old reputation for bad luck, but in dreams it often signals change or the end of an old pattern. What feels unlucky may simply be unfamiliar.');

-- Phrases
INSERT INTO tblKeywords (Keyword, Description) VALUES ('losing teeth', 'Losing teeth is one of the most common anxious dreams, often tied to worries about appearance, ageing or losing control. It may surface when you feel you are not being heard or taken seriously.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('being chased', 'Being chased usually means there is something you are avoiding: a decision, a conversation or a feeling. Turning to face the pursuer, even in thought, can take away much of its power.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('being naked', 'Being naked in public often reflects a fear of exposure or of being seen for who you are. If no one in the dream noticed, it may suggest the worry is bigger inside than out.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('missed train', 'Missing a train points to a fear of missed chances or of falling behind others. It might be a nudge to ask whether the timetable you''re measuring yourself against is really yours.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('flying car', 'A flying car blends everyday routine with impossible freedom. It may suggest you are looking for a new way around obstacles that the usual roads can''t get past.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('locked door', 'A locked door often stands for an opportunity that feels out of reach, or a part of yourself you have closed off. Consider whether you want to find the key, or whether the door is locked for good reason.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('forgotten exam', 'Turning up to an exam you forgot about often reflects pressure to perform without enough preparation. It tends to appear in busy periods, even for people who left school long ago.');
INSERT INTO tblKeywords (Keyword, Description) VALUES ('lost keys', 'Losing your keys may reflect a sense of being locked out of something that was once yours: a role, a routine or a feeling of security. It can also point to simple overload and a mind that needs rest.');

COMMIT;
