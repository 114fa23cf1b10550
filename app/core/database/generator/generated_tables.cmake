# The typed table layer is generated at build time: the table generator (a build
# tool, never shipped) reads one description per table from core/database/tables
# and writes the row, companion and table classes into the build tree, which are
# compiled into the app library.
add_executable(table_generator ${CMAKE_CURRENT_LIST_DIR}/table_generator.cpp)
morvado_target(table_generator)
target_link_libraries(table_generator PRIVATE nlohmann_json::nlohmann_json)
set_target_properties(table_generator PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/build-tools)

set(MORVADO_TABLE_DESCRIPTIONS ${CMAKE_CURRENT_SOURCE_DIR}/core/database/tables)
set(MORVADO_GENERATED_ROOT ${CMAKE_BINARY_DIR}/generated)
set(generated_folder ${MORVADO_GENERATED_ROOT}/core/database/generated)

# The outputs follow the table list of schema.json; editing it reconfigures.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MORVADO_TABLE_DESCRIPTIONS}/schema.json)
file(READ ${MORVADO_TABLE_DESCRIPTIONS}/schema.json schema_text)
string(JSON table_count LENGTH "${schema_text}" tables)
math(EXPR last_table "${table_count} - 1")
set(generated_sources ${generated_folder}/generated_app_database.h ${generated_folder}/generated_tables.cpp)
set(descriptions ${MORVADO_TABLE_DESCRIPTIONS}/schema.json)
foreach(index RANGE ${last_table})
  string(JSON table GET "${schema_text}" tables ${index})
  list(APPEND generated_sources ${generated_folder}/${table}_table.h)
  list(APPEND descriptions ${MORVADO_TABLE_DESCRIPTIONS}/${table}.json)
endforeach()

add_custom_command(
  OUTPUT ${generated_sources}
  COMMAND table_generator ${MORVADO_TABLE_DESCRIPTIONS}/schema.json ${MORVADO_TABLE_DESCRIPTIONS}
          ${MORVADO_GENERATED_ROOT}
  DEPENDS table_generator ${descriptions}
  COMMENT "Generating the database table classes"
  VERBATIM)

target_sources(app PRIVATE ${generated_sources})
target_include_directories(app PUBLIC ${MORVADO_GENERATED_ROOT})
