select /*PRG#8431*/ status,
       decode(status1, 'EX', 'Número de Carcaças Aprovadas:', 'Número de Carcaças Reprovadas:') situacao,
       quantidade,
       SUM(quantidade) over() qtde_total
  from (select t.status1,
               t.STATUS2 STATUS,
               count(t.banda) quantidade
          from (select distinct x.*
                  from (select i.Id_Historico_Abertura_Camara,
                               /* the half itself: formatted lot and sequence numbers collide from 100 and 10000 up */
                               i.id_registro_abate,
                               d.numero_dia,
                               i.valor_ph,
                               i.resultado_classificacao STATUS1,
                               decode(t.graxaria, 1, case when length(t.motivo_desclassificacao) <= 100
                                                          then t.motivo_desclassificacao
                                                          else substr(t.motivo_desclassificacao, 1, nvl(nullif(instr(substr(t.motivo_desclassificacao, 1, 100), ' ', -1), 0), 100) - 1) || '…'
                                                     end,
                                      VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(r.id_registro_abate)) STATUS2,
                               i.banda
                          from voran_pec.historico_abertura_camara_item i
                          join voran_pec.registro_abate r on i.id_registro_abate = r.id_registro_abate
                          join voran_pec.lote_abate l on r.id_lote_abate = l.id_lote_abate
                          left join voran_pec.dia d on r.id_dia = d.id_dia
                          join voran_pec.tipificacao_gado t on r.id_tipificacao = t.id_tipificacao_gado
                          join voran_pec.destino_abate da on da.id_destino_abate = nvl(r.procedencia_final, l.id_destino_abate)
                         where i.Id_Historico_Abertura_Camara = :Id_Historico_Abertura_Camara
                           and ((:SITUACAO = 0 and r.resultado_classificacao = 'EX')
                             or (:SITUACAO = 1 and r.resultado_classificacao <> 'EX')
                             or :SITUACAO = 2)
                           and ((:FILTRARPROCEDENCIA = 1 and DA.SIGLA in (select cl.caracter from voran.clausula_in cl where cl.chave = 3))
                             or :FILTRARPROCEDENCIA = 0)
                           and ((:FILTRARLOTE = 1 and L.SEQUENCIA in (select cl.numero from voran.clausula_in cl where cl.chave = 4))
                             or :FILTRARLOTE = 0)) x,
                       voran_pec.historico_abertura_camara h
                 where h.Id_Historico_Abertura_Camara = nvl(x.Id_Historico_Abertura_Camara, h.Id_Historico_Abertura_Camara)
                   and h.id_camara = :id_camara) t
         group by t.status1, t.status2)
