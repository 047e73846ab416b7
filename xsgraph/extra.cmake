# The graphics screen saves every picture it shows as a PNG file.
find_package(PNG REQUIRED)
target_link_libraries(xsgraph_lib PUBLIC PNG::PNG)
