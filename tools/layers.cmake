# The direction of includes, declared once: the build gives each library an
# include tree that reaches only these (see pellix_include_tree), and
# include_order.cmake scans the sources against the same lists.
#
# The top floors, lowest first: engine < platform < game < app < tools. A
# floor may include its own headers and those of the floors below it, never
# one above (nor tests/). Inside game/ the folders are layers in the same way,
# lowest first, as the README's design notes draw them.
set(PELLIX_FLOORS engine platform game app tools)
set(PELLIX_GAME_LAYERS core persistence audio_ui board ads services screens replay layout scenes)
