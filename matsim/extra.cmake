# The slab figure draws on the graphics surface of the graph viewer.
target_link_libraries(matsim_lib PUBLIC xsgraph_lib)
