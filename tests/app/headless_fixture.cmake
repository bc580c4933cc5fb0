# Segment files and projects for the command-line tests, in WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/out)

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGV} failed (${rc}): ${err}")
  endif()
endfunction()

run(${TESTDATA} tracks ${WORK}/tracks 3 300)
run(${TESTDATA} project ${WORK}/good.gpr --relative --empty-block
    ${WORK}/tracks/track_01.seg ${WORK}/tracks/track_02.seg ${WORK}/tracks/track_03.seg)

# A project whose moving average has a half window no dialog takes (guards
# that such a value is kept and named in one warning line).
run(${TESTDATA} project ${WORK}/odd.gpr --relative --half-window=100001
    ${WORK}/tracks/track_01.seg ${WORK}/tracks/track_02.seg)

# A project whose third segment file has gone.
run(${TESTDATA} tracks ${WORK}/partial 3 300)
run(${TESTDATA} project ${WORK}/missing.gpr
    ${WORK}/partial/track_01.seg ${WORK}/partial/track_02.seg ${WORK}/partial/track_03.seg)
file(REMOVE ${WORK}/partial/track_03.seg)

file(WRITE ${WORK}/damaged.gpr "This is not a project file, only some text that goes on for a while.")

# Projects whose merging chain saves outside their folder: held unless allowed.
file(MAKE_DIRECTORY ${WORK}/proj)
run(${TESTDATA} project ${WORK}/proj/held.gpr --save-filter=../out/held.seg
    ${WORK}/tracks/track_01.seg)
run(${TESTDATA} project ${WORK}/proj/allowed.gpr --save-filter=../out/allowed.seg
    ${WORK}/tracks/track_01.seg)

# A project with one filter object in both chains, for --save-project.
run(${TESTDATA} project ${WORK}/shared.gpr --relative --shared
    ${WORK}/tracks/track_01.seg ${WORK}/tracks/track_02.seg)
