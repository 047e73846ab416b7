# ENTER reads and writes the mat inputs record and the hand-over flags of the mat program, and
# checks the inputs with the mat program's own rules.
target_link_libraries(enter_lib PUBLIC matsim_lib)
