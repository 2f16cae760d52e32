select /*PRG#8431*/ status, decode(status1, 'EX', 'Número de Carcaças Aprovadas:', 'Número de Carcaças Reprovadas:') situacao,
       quantidade, sum(quantidade) over() qtde_total
  from (select t.status1, t.status2 STATUS, count(t.banda) quantidade
          from (select distinct x.* from (select to_char(l.sequencia, '00') || '-' || to_char(r.sequencia_abate, '0000') lote_seq_banda,
                  i.resultado_classificacao STATUS1, substr(t.motivo, 1, 100) STATUS2, i.banda
                  from voran_pec.historico_abertura_camara_item i, voran_pec.registro_abate r, voran_pec.lote_abate l
                 where i.id_registro_abate = r.id_registro_abate and r.id_lote_abate = l.id_lote_abate
                   and ((:SITUACAO = 0 and r.resultado_classificacao = 'EX') or :SITUACAO = 2)) x) t
         group by t.status1, t.status2)
